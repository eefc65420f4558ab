// waitmap TITLE PROGRAM [ARGS...]: starts PROGRAM and waits until a top-level window whose
// name contains TITLE is mapped on the X display; prints the child's process id and the
// milliseconds from just before the start to the map. The program then runs until a line
// (or the end) arrives on standard input; it is ended then (SIGTERM, SIGKILL after 5 s).
// Exit status 1 when the program ends or 60 s pass before the window shows.
//
// waitmap --keys TITLE KEYS...: presses each of KEYS through XTEST, 30 ms apart, as a
// quick hand would; a key is a keysym name, or names joined by '+' pressed together
// ("Control_L+c", "Return"). Then prints two figures in milliseconds from the last
// press: until a top-level window whose name contains TITLE is first mapped or
// repainted, and until it last repainted before 300 ms of quiet (the page painted).
// Exit status 1 when nothing of the sort happens within 10 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

bool fakeKey(Display* d, const std::string& keysymName, bool down) {
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (!code) return false;
  XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  return true;
}

// Presses the keys of one "A+B" stroke in order and releases them in reverse.
bool stroke(Display* d, const std::string& keys) {
  std::vector<std::string> names;
  for (size_t from = 0;;) {
    const size_t plus = keys.find('+', from);
    names.push_back(keys.substr(from, plus - from));
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  for (const auto& n : names) {
    if (!fakeKey(d, n, true)) return false;
  }
  for (auto n = names.rbegin(); n != names.rend(); ++n) fakeKey(d, *n, false);
  XSync(d, False);
  return true;
}

int keysToPaint(Display* d, const char* title, char** keys, int count) {
  int event = 0, error = 0, major = 0, minor = 0, damageEvent = 0, damageError = 0;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor) ||
      !XDamageQueryExtension(d, &damageEvent, &damageError)) {
    std::fprintf(stderr, "waitmap: the X server lacks XTEST or DAMAGE\n");
    return 2;
  }
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  // Watch the matching windows that exist, and every window mapped from now on.
  std::vector<Window> watched;
  auto watch = [&](Window w) {
    if (windowName(d, w).find(title) == std::string::npos) return;
    watched.push_back(w);
    XDamageCreate(d, w, XDamageReportNonEmpty);
  };
  Window rootOut, parent, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, root, &rootOut, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; ++i) watch(children[i]);
    XFree(children);
  }
  XSync(d, False);
  for (int i = 0; i < count; ++i) {
    if (i > 0) usleep(30000);
    if (!stroke(d, keys[i])) {
      std::fprintf(stderr, "waitmap: no key for %s\n", keys[i]);
      return 2;
    }
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Damage from before the last stroke (the first strokes' echo) does not count.
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == damageEvent + XDamageNotify) {
      XDamageSubtract(d, reinterpret_cast<XDamageNotifyEvent&>(e).damage, None, None);
    }
  }
  std::optional<Clock::time_point> first, last;
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify) {
        const size_t before = watched.size();
        watch(e.xmap.window);
        if (watched.size() == before) continue;
      } else if (e.type == damageEvent + XDamageNotify) {
        XDamageSubtract(d, reinterpret_cast<XDamageNotifyEvent&>(e).damage, None, None);
      } else {
        continue;
      }
      last = Clock::now();
      if (!first) first = last;
    }
    const auto now = Clock::now();
    if (last && now - *last > std::chrono::milliseconds(300)) break;
    if (now - start > std::chrono::seconds(10)) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 2);
  }
  if (!first) {
    std::fprintf(stderr, "waitmap: no window named like '%s' shown or painted\n", title);
    return 1;
  }
  auto ms = [&](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - start).count();
  };
  std::printf("%.1f %.1f\n", ms(*first), ms(*last));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "--keys") == 0 && argc < 4)) {
    std::fprintf(stderr,
                 "usage: waitmap TITLE PROGRAM [ARGS...]\n"
                 "       waitmap --keys TITLE KEY[+KEY...]...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "waitmap: no X display\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--keys") == 0) {
    const int status = keysToPaint(d, argv[2], argv + 3, argc - 3);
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
