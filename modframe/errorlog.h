// The module's error log: entries of time and code, newest first, written as
// "errors.log" in the current directory when the module is unloaded.
//
// Each line: "Time: (<seconds>)\tCode: (<code>)\t[Description: (<text>)\t]Message: error\n".
// An empty log writes nothing and leaves an existing file alone; a file that cannot
// be opened is dropped silently.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace modframe {

class ErrorLog {
 public:
  struct Entry {
    int32_t code;
    std::optional<std::string> description;
    int64_t time;  // seconds since 1970-01-01 UTC
  };

  void record(int32_t code);
  void record(int32_t code, std::string description);
  // Newest first.
  const std::vector<Entry>& entries() const { return entries_; }
  // Writes the log to path (if it holds anything) and empties it.
  void flush(const char* path = "errors.log");

 private:
  std::vector<Entry> entries_;  // newest first
};

// This module's log.
ErrorLog& errorLog();

}  // namespace modframe
