// The keyboard focus given to a window of this process with the server's time now.
//
// A toolkit that activates its window with the time of the last event it saw asks in
// vain once another client has taken the focus since (the server ignores a focus
// change older than the last one): what a program that pops up for a key pressed in
// another application meets. Through the window manager's _NET_ACTIVE_WINDOW when it
// has one, else by setting the input focus; a window not (yet) viewable is left as it
// is.
#pragma once

namespace platform::x11 {

// False when there is no X display or the window could not be given the focus.
bool focusWindow(unsigned long window);

}  // namespace platform::x11
