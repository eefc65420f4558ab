// The module parameter registry: named byte values a client sets and reads through
// the exported parameter functions, with optional handlers inside the module.
//
// Values are owned copies. Pointers handed out by getStr and getParam stay valid
// until the next set of the same name or the unloading of the module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace modframe {

using ParamHandler = int (*)(const char* name, const void* bytes, int length);

class ParamRegistry {
 public:
  bool isParam(const char* name) const;
  int32_t getInt(const char* name) const;
  const char* getStr(const char* name) const;
  const void* getParam(const char* name) const;
  // Stores a copy, then returns the handler's result, or -1 without a handler.
  int setParam(const char* name, const void* bytes, int length);
  int setInt(const char* name, int32_t value);
  int setStr(const char* name, const char* text);
  // Replaces the handler of that name, or appends one.
  void setHandler(const char* name, ParamHandler handler);

 private:
  struct Entry {
    std::string name;
    // Always followed by four zero bytes, so a short value reads as a zero-padded
    // integer and any value as a terminated string.
    std::vector<char> value;
    int length = 0;
  };
  const Entry* find(const char* name) const;

  std::vector<Entry> entries_;
  std::vector<std::pair<std::string, ParamHandler>> handlers_;
};

// This module's registry.
ParamRegistry& params();

}  // namespace modframe
