// `Glancer --lookup-clipboard`: asks the running Glancer to look the clipboard up as
// a key chord does, for desktops whose chords Glancer cannot see (Wayland) and for
// desktop shortcuts. The running Glancer watches the named event kLookUpEventName.
#pragma once

#include <string>

// The event `Glancer --lookup-clipboard` signals.
constexpr const char* kLookUpEventName = "MFGlancerLookUp";

namespace lookupcommand {

enum class TResult { Sent, NotRunning, Failed };

// Signals the event of the running Glancer of this user. *error says why on failure.
TResult signalRunningGlancer(std::string* error);

}  // namespace lookupcommand
