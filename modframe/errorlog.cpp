/*
 * Collects error entries, each stamped with the current time in seconds, and writes them all to a
 * file on flush. The entries are then emptied whether or not the file could be opened. errorLog
 * gives each module one shared log.
 */
#include "modframe/errorlog.h"

#include <cstdio>

namespace modframe {

void ErrorLog::record(int32_t code) {
  // Inserting at the front keeps entries_ newest first, so the latest error is written first.
  entries_.insert(entries_.begin(),
                  Entry{code, std::nullopt, static_cast<int64_t>(std::time(nullptr))});
}

void ErrorLog::record(int32_t code, std::string description) {
  entries_.insert(entries_.begin(),
                  Entry{code, std::move(description), static_cast<int64_t>(std::time(nullptr))});
}

void ErrorLog::flush(const char* path) {
  if (entries_.empty()) return;
  if (FILE* f = std::fopen(path, "w")) {
    for (const auto& e : entries_) {
      std::fprintf(f, "Time: (%lld)\tCode: (%d)\t", static_cast<long long>(e.time), e.code);
      if (e.description) std::fprintf(f, "Description: (%s)\t", e.description->c_str());
      std::fputs("Message: error\n", f);
    }
    std::fclose(f);
  }
  entries_.clear();
}

ErrorLog& errorLog() {
  // A function-local static, built on the first call.
  static ErrorLog log;
  return log;
}

}  // namespace modframe
