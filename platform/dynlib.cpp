/*
 * Maps the programs' library names to this platform's file names, then loads, binds and frees them
 * with dlopen, dlsym and dlclose. loadLibrary rewrites the name with mapLibraryName first. For a
 * bare name it tries programDir and then the current directory before falling back to the loader's
 * own search. openExisting only calls dlopen when a regular file is there, so a missing candidate
 * falls through to the next one. bindSymbol accepts a symbol only when it lies in the library
 * whose handle it was given.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace platform {
namespace {

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), s.end() - suffix.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

void* openExisting(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return nullptr;
  return dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

std::string mapLibraryName(std::string_view name) {
  std::string s(name);
  if (endsWithNoCase(s, ".dll")) {
    // "Net.DLL" becomes "Net.so"; "tool.exe" becomes "tool".
    s.replace(s.size() - 4, 4, ".so");
  } else if (endsWithNoCase(s, ".exe")) {
    s.resize(s.size() - 4);
  }
  return s;
}

std::filesystem::path programDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the current directory stands in; if that fails too, the
  // path is empty.
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

void* loadLibrary(const char* name) {
  if (!name || !*name) return nullptr;
  std::string mapped = mapLibraryName(name);
  // A name with a '/' skips both directory probes.
  if (mapped.find('/') != std::string::npos) return dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);

  if (void* h = openExisting(programDir() / mapped)) return h;
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  if (!ec) {
    if (void* h = openExisting(cwd / mapped)) return h;
  }
  return dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* bindSymbol(void* library, const char* name) {
  if (!library || !name) return nullptr;
  void* p = dlsym(library, name);
  if (!p) return nullptr;
  // dlsym also searches the library's dependencies, so a name the library lacks could
  // bind to, say, the C library's "read". Only the library's own exports count.
  link_map* own = nullptr;
  link_map* found = nullptr;
  Dl_info info{};
  // dladdr1 reports the link map of the object that holds p, which must be the very map of this
  // handle.
  if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
      !dladdr1(p, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) || found != own) {
    return nullptr;
  }
  return p;
}

void freeLibrary(void* library) {
  if (library) dlclose(library);
}

}  // namespace platform
