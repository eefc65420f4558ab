// `Glancer --lookup-clipboard`: asks the running Glancer to look the clipboard up as
// a key chord does, for desktops whose chords Glancer cannot see (Wayland) and for
// desktop shortcuts. The running Glancer watches the named event kLookUpEventName.
#pragma once

#include <string>

// The event `Glancer --lookup-clipboard` signals.
constexpr const char* kLookUpEventName = "MFGlancerLookUp";
// The event a second Glancer signals to have the running one show itself.
constexpr const char* kShowEventName = "MFGlancerShow";

namespace lookupcommand {

enum class TResult { Sent, NotRunning, Failed };

// Signals the event of the running Glancer of this user. *error says why on failure;
// when the event cannot be used at all (a folder or FIFO of another user, or open to
// others), it says what the running Glancer says of its key chords then.
TResult signalRunningGlancer(std::string* error, const char* eventName = kLookUpEventName);

}  // namespace lookupcommand
