// Only the dictionary read export here; see read_export.h. Inside Reader.so, calls
// of the C library's read() still bind to the C library, which comes first in the
// lookup scope of a library loaded by name.
// clang-format off: the interface first, so each definition below is checked against it
#include "vellum/reader.h"
// clang-format on

#include <type_traits>

#include "reader/read_export.h"
#include "vellum/export.h"

VELLUM_EXPORT ReadResult* read(const char* key) { return readerRead(key); }
static_assert(std::is_same_v<decltype(&::read), ReaderRead>);
