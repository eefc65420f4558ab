// Helpers for tests that drive the built libraries the way the programs do: loaded by
// file name from the program's directory, functions bound by export name.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// The program's directory of this build (build/bin).
std::filesystem::path binDir();

// One dlopen'ed library. Unloads in the destructor unless released.
class Library {
 public:
  Library() = default;
  explicit Library(const std::filesystem::path& path, int flags = RTLD_NOW | RTLD_LOCAL);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  void* symbol(const char* name) const;
  // Unloads now; returns dlclose's result (0 on success).
  int unload();

  // Binds an export by name; the test fails (and a null pointer comes back) when absent.
  template <typename F>
  F fn(const char* name) const {
    void* p = symbol(name);
    EXPECT_NE(p, nullptr) << "missing export " << name;
    return reinterpret_cast<F>(p);
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// Declares a member bound to the export of its own name in the member `lib`, with the
// type that the library's header in include/vellum/ gives it (or type, for an export
// the header gives only a typedef).
#define TESTSUPPORT_BIND(name) decltype(&::name) name = lib.fn<decltype(&::name)>(#name)
#define TESTSUPPORT_BIND_AS(type, name) type name = lib.fn<type>(#name)
// The parameter functions of vellum/params.h.
#define TESTSUPPORT_BIND_PARAMS() \
  TESTSUPPORT_BIND(isParam);      \
  TESTSUPPORT_BIND(getInt);       \
  TESTSUPPORT_BIND(getStr);       \
  TESTSUPPORT_BIND(getParam);     \
  TESTSUPPORT_BIND(setInt);       \
  TESTSUPPORT_BIND(setStr);       \
  TESTSUPPORT_BIND(setParam)

// A fresh empty folder, removed with everything in it at the end of the test. While
// it is alive it can also be the current directory (enter()); the old one comes back
// when it dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  void enter();

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Under an X server ($DISPLAY): another X client, xev, whose window has the focus and
// takes the keys xdotool presses, for the life of this object. Nothing without $DISPLAY.
class KeyTarget {
 public:
  KeyTarget();
  ~KeyTarget();
  KeyTarget(const KeyTarget&) = delete;
  KeyTarget& operator=(const KeyTarget&) = delete;

 private:
  int pid_ = -1;
};

}  // namespace testsupport
