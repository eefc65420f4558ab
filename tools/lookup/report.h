// What lookup writes: the keys a prefix finds, the records of a key, and the
// description of every dictionary, into the output buffer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/keyorder.h"
#include "client/openeddicts.h"
#include "tools/lookup/output.h"

namespace lookup {

class Report {
 public:
  // html: records as their HTML, else as plain text.
  Report(TOpenedDicts& dicts, Output& out, bool html) : dicts_(dicts), out_(out), html_(html) {}

  // One key a line; false when nothing was found. With order, the keys of every
  // dictionary sorted together, each once, at most limit (0: all); without, as the
  // dictionaries give them, at most limit from each.
  // Keys of remote dictionaries in extra join them: sorted in with order, after
  // them (each new one once, at most limit from each) without.
  bool listKeys(const char* prefix, int limit, const TKeyOrder* order,
                const std::vector<std::vector<std::string>>& extra = {});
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
