// Keyboard layouts of the X display (XKB): the layout name is the short name of an XKB
// group ("us", "ru"), as setxkbmap names layouts.
//
// Each call opens its own connection to the display named by $DISPLAY and closes it.
// Without an X display every call does nothing: names are empty, activation fails.
#pragma once

#include <string>
#include <vector>

namespace platform::x11 {

// The short names of the display's layout groups, in group order.
std::vector<std::string> keyboardLayoutNames();

// The short name of the group active now; empty without a display.
std::string currentKeyboardLayout();

// Locks the first group whose short name is name (compared as it stands).
// false when there is no display or no such group.
bool activateKeyboardLayout(const std::string& name);

// The short layout names in an XKB symbols name such as
// "pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)" -> {"us", "ru"}: the parts that name
// a layout, without variant and group number, placed in their group.
std::vector<std::string> layoutsFromSymbols(const std::string& symbols);

}  // namespace platform::x11
