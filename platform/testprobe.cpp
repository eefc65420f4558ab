// A library for the platform tests to load by file name; which copy was loaded shows
// through the address of its one export. It uses the C library, so that a name of a
// dependency can be told apart from its own exports.
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) int probeTag() { return getpid() > 0 ? 42 : 0; }
