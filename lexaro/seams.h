// The keyboard layout by name (the X display's XKB group names), behind one replaceable
// object so that tests answer it without an X server; empty and false without a
// display. setCurrent(nullptr) restores the ordinary one.
#pragma once

#include <QString>

namespace lexaro {

class TKeyboardLayout {
 public:
  virtual ~TKeyboardLayout() = default;
  virtual QString currentName();
  virtual bool activate(const QString& name);
  static TKeyboardLayout& current();
  static void setCurrent(TKeyboardLayout* layout);
};

}  // namespace lexaro
