// A library for the platform tests to load by file name; which copy was loaded shows
// through the address of its one export.
extern "C" __attribute__((visibility("default"))) int probeTag() { return 42; }
