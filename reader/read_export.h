// read() of the exported interface under another C++ name: the export shares its
// name with the C library's read(), so the one file that defines it includes nothing
// that declares the C library's.
#pragma once

#include "vellum/records.h"

ReadResult* readerRead(const char* key);
