// Loading libraries by file name, the way the programs name them.
//
// A name ending in ".dll" (any letter case) is loaded as the same name with ".so"
// in its place; ".exe" maps to no suffix. A name without a directory part is looked
// for in the program's directory (the folder of /proc/self/exe), then the current
// directory, then the system loader's search path. A name with a directory part is
// used as it stands, after the suffix mapping. Loading is dlopen(RTLD_NOW|RTLD_LOCAL).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::string mapLibraryName(std::string_view name);

// The folder of the running executable, without a trailing '/'.
std::filesystem::path programDir();

// A handle for bindSymbol and freeLibrary, or null. A null or empty name loads nothing.
void* loadLibrary(const char* name);
void* bindSymbol(void* library, const char* name);
void freeLibrary(void* library);

}  // namespace platform
