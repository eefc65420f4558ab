// The folder a fuzzer writes its dictionary files into, for the readers to open: one in
// /tmp for the process, its files removed between inputs and the folder at exit.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzwork {

// The names of the files put since the last clear().
inline std::vector<std::string>& written() {
  static auto* names = new std::vector<std::string>;
  return *names;
}

inline void clear();

// The folder (its name outlives every static destructor).
inline const std::string& dir() {
  static const std::string* d = [] {
    char tmpl[] = "/tmp/idxc-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) std::abort();
    auto* name = new std::string(made);
    std::atexit([] {
      clear();
      rmdir(dir().c_str());
    });
    return name;
  }();
  return *d;
}

// Removes the files put so far.
inline void clear() {
  for (const std::string& f : written()) unlink((dir() + "/" + f).c_str());
  written().clear();
}

// Writes bytes as the folder's file name; its path.
inline std::string put(const std::string& name, std::string_view bytes) {
  const std::string path = dir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  written().push_back(name);
  return path;
}

}  // namespace fuzzwork
