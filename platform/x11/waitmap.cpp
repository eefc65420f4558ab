// waitmap TITLE PROGRAM [ARGS...]: starts PROGRAM and waits until a top-level window whose
// name contains TITLE is mapped on the X display; prints the child's process id and the
// milliseconds from just before the start to the map. The program then runs until a line
// (or the end) arrives on standard input; it is ended then (SIGTERM, SIGKILL after 5 s).
// Exit status 1 when the program ends or 60 s pass before the window shows.
//
// waitmap --chord TITLE MODIFIER KEY: holds MODIFIER and presses KEY twice (XTEST, 30 ms
// apart, as a quick hand would) and prints the milliseconds from the second press to a
// top-level window named exactly TITLE being mapped. Exit status 1 after 10 s without it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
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

// Waits for a MapNotify of a window whose name matches; false after timeoutMs.
template <typename Match>
bool waitForMap(Display* d, Match matches, int timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && matches(windowName(d, e.xmap.window))) return true;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
      return false;
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 5);
  }
}

bool fakeKey(Display* d, const char* keysymName, bool down) {
  const KeySym sym = XStringToKeysym(keysymName);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (!code) return false;
  XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  XSync(d, False);
  return true;
}

int chordToMap(Display* d, const char* title, const char* modifier, const char* key) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "waitmap: the X server lacks XTEST\n");
    return 2;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  if (!fakeKey(d, modifier, true) || !fakeKey(d, key, true) || !fakeKey(d, key, false)) {
    std::fprintf(stderr, "waitmap: no key for %s or %s\n", modifier, key);
    return 2;
  }
  usleep(30000);
  const auto start = std::chrono::steady_clock::now();
  fakeKey(d, key, true);
  fakeKey(d, key, false);
  fakeKey(d, modifier, false);
  const bool shown = waitForMap(
      d, [&](const std::string& name) { return name == title; }, 10000);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!shown) {
    std::fprintf(stderr, "waitmap: no window named '%s' within 10 s of the chord\n", title);
    return 1;
  }
  std::printf("%.1f\n", ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "--chord") == 0 && argc != 5)) {
    std::fprintf(stderr,
                 "usage: waitmap TITLE PROGRAM [ARGS...]\n"
                 "       waitmap --chord TITLE MODIFIER KEY\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "waitmap: no X display\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--chord") == 0) {
    const int status = chordToMap(d, argv[2], argv[3], argv[4]);
    XCloseDisplay(d);
    return status;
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
