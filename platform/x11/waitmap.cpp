// waitmap TITLE PROGRAM [ARGS...]: starts PROGRAM and waits until a top-level window whose
// name contains TITLE is mapped on the X display; prints the child's process id and the
// milliseconds from just before the start to the map. The program then runs until a line
// (or the end) arrives on standard input; it is ended then (SIGTERM, SIGKILL after 5 s).
// Exit status 1 when the program ends or 60 s pass before the window shows.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string windowName(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) ==
          Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
  }
  if (name.empty()) {
    char* old = nullptr;
    if (XFetchName(d, w, &old) && old) {
      name = old;
      XFree(old);
    }
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: waitmap TITLE PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "waitmap: no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  const int fd = ConnectionNumber(d);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify) continue;
      if (windowName(d, e.xmap.window).find(argv[1]) == std::string::npos) continue;
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      std::printf("%d %.1f\n", int(child), ms);
      std::fflush(stdout);
      XCloseDisplay(d);
      while (std::getchar() != '\n' && !std::feof(stdin)) {
      }
      kill(child, SIGTERM);
      for (int i = 0; i < 500; ++i) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) return 0;
        usleep(10000);
      }
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return 0;
    }
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "waitmap: %s ended before its window was shown\n", argv[2]);
      return 1;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
      std::fprintf(stderr, "waitmap: no window named like '%s' in 60 s\n", argv[1]);
      return 1;
    }
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 20);
  }
}
