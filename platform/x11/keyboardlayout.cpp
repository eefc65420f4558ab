#include "platform/x11/keyboardlayout.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>

#include <cstdlib>
#include <memory>

namespace platform::x11 {

namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr openDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  int event, error, reason;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  DisplayPtr d(XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason));
  return d;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// The layouts named by the _XKB_RULES_NAMES property of the root window (rules, model,
// layouts, variants, options, each NUL-terminated), which setxkbmap and the servers keep.
std::vector<std::string> layoutsFromRules(Display* d) {
  const Atom prop = XInternAtom(d, "_XKB_RULES_NAMES", True);
  if (prop == None) return {};
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), prop, 0, 1024, False, XA_STRING, &type, &format,
                         &count, &after, &data) != Success ||
      !data)
    return {};
  std::string bytes(reinterpret_cast<const char*>(data), count);
  XFree(data);
  const std::vector<std::string> fields = split(bytes, '\0');
  if (fields.size() < 3 || fields[2].empty()) return {};
  std::vector<std::string> layouts = split(fields[2], ',');
  for (std::string& l : layouts) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    while (!l.empty() && l.front() == ' ') l.erase(0, 1);
  }
  return layouts;
}

std::vector<std::string> layoutsFromKeymap(Display* d) {
  XkbDescPtr desc = XkbAllocKeyboard();
  if (!desc) return {};
  std::vector<std::string> out;
  if (XkbGetNames(d, XkbSymbolsNameMask, desc) == Success && desc->names &&
      desc->names->symbols != None) {
    if (char* symbols = XGetAtomName(d, desc->names->symbols)) {
      out = layoutsFromSymbols(symbols);
      XFree(symbols);
    }
  }
  XkbFreeKeyboard(desc, 0, True);
  return out;
}

std::vector<std::string> layouts(Display* d) {
  std::vector<std::string> out = layoutsFromRules(d);
  if (out.empty()) out = layoutsFromKeymap(d);
  return out;
}

}  // namespace

std::vector<std::string> layoutsFromSymbols(const std::string& symbols) {
  // Parts of a symbols name that add keys to every group rather than name a layout.
  static const char* const notLayouts[] = {
      "pc",        "inet",      "group",  "compose", "ctrl",    "level3", "level5", "altwin",
      "capslock",  "terminate", "keypad", "kpdl",    "nbsp",    "shift",  "lv3",    "eurosign",
      "srvr_ctrl", "grp",       "evdev",  "aliases", "xfree86", "japan",  "korean"};
  std::vector<std::string> out;
  for (const std::string& raw : split(symbols, '+')) {
    std::string part = raw;
    size_t group = 0;
    if (const size_t colon = part.find(':'); colon != std::string::npos) {
      group = size_t(std::atoi(part.c_str() + colon + 1));
      part.erase(colon);
    }
    if (const size_t paren = part.find('('); paren != std::string::npos) part.erase(paren);
    if (part.empty()) continue;
    bool skip = false;
    for (const char* n : notLayouts) skip = skip || part == n;
    if (skip) continue;
    if (group == 0) group = out.size() + 1;
    if (group > 4) continue;  // XKB has four groups
    if (out.size() < group) out.resize(group);
    if (out[group - 1].empty()) out[group - 1] = part;
  }
  return out;
}

std::vector<std::string> keyboardLayoutNames() {
  DisplayPtr d = openDisplay();
  return d ? layouts(d.get()) : std::vector<std::string>();
}

std::string currentKeyboardLayout() {
  DisplayPtr d = openDisplay();
  if (!d) return {};
  XkbStateRec state;
  if (XkbGetState(d.get(), XkbUseCoreKbd, &state) != Success) return {};
  const std::vector<std::string> names = layouts(d.get());
  return size_t(state.group) < names.size() ? names[state.group] : std::string();
}

bool activateKeyboardLayout(const std::string& name) {
  if (name.empty()) return false;
  DisplayPtr d = openDisplay();
  if (!d) return false;
  const std::vector<std::string> names = layouts(d.get());
  for (size_t g = 0; g < names.size(); ++g) {
    if (names[g] != name) continue;
    if (!XkbLockGroup(d.get(), XkbUseCoreKbd, unsigned(g))) return false;
    XSync(d.get(), False);
    return true;
  }
  return false;
}

}  // namespace platform::x11
