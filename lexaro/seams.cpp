/*
 * Provides the X11-backed keyboard layout and one process-wide current object, which is the
 * ordinary instance unless setCurrent has installed another.
 */
#include "lexaro/seams.h"

#include "platform/x11/keyboardlayout.h"

namespace lexaro {

namespace {

struct TCurrent {
  TKeyboardLayout ordinary;
  // Not owned: the caller keeps the replacement alive while it is installed.
  TKeyboardLayout* chosen = nullptr;
};

TCurrent& layouts() {
  // A function-local static, built on first use.
  static TCurrent c;
  return c;
}

}  // namespace

QString TKeyboardLayout::currentName() {
  return QString::fromStdString(platform::x11::currentKeyboardLayout());
}
bool TKeyboardLayout::activate(const QString& name) {
  return platform::x11::activateKeyboardLayout(name.toStdString());
}
TKeyboardLayout& TKeyboardLayout::current() {
  TCurrent& c = layouts();
  return c.chosen ? *c.chosen : c.ordinary;
}
void TKeyboardLayout::setCurrent(TKeyboardLayout* l) { layouts().chosen = l; }

}  // namespace lexaro
