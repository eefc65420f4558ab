// What lookup writes: the keys a prefix finds, the records of a key, and the
// description of every dictionary, into the output buffer.
#pragma once

#include <functional>
#include <string_view>

#include "client/openeddicts.h"
#include "tools/lookup/output.h"

namespace lookup {

class Report {
 public:
  // html: records as their HTML, else as plain text.
  Report(TOpenedDicts& dicts, Output& out, bool html) : dicts_(dicts), out_(out), html_(html) {}

  // One key a line, at most limit (0: all); false when nothing was found.
  bool listKeys(const char* prefix, int limit);
  // "== dictionary", "-- source" and the records under them; false when none.
  bool readKey(const char* key);
  // Every dictionary's file, state, metadata, indexes and sources; 0, or 1 without any.
  int info();

 private:
  const char* dictionaryName(int id);
  void params(std::string_view title, const TParams* p);
  // "Indexes: N" or "Sources: N" and each description ("Index k"); a count below zero
  // or beyond what Reader describes is said to be damage, and at most that many follow.
  void descriptions(std::string_view title, std::string_view each, int count,
                    const std::function<const TParams*(int)>& get);

  TOpenedDicts& dicts_;
  Output& out_;
  bool html_;
};

}  // namespace lookup
