/*
 * Builds index files for tests. write feeds a Dict's name, numbered sources and indexes, extra
 * metadata and records into an IndexWriter and saves the file, throwing when a record is refused
 * or the write fails. simple builds a Dict whose record texts come from each key and the
 * dictionary name.
 */
#include "client/tests/testdicts.h"

#include <stdexcept>

#include "keyscan/writer/idxwriter.h"

namespace testdicts {

void write(const std::filesystem::path& path, const Dict& d) {
  idxw::IndexWriter w;
  if (!d.name.empty()) w.addMetadata("INFO.DictionaryName", d.name);
  if (!d.sources.empty()) {
    w.addMetadata("STATISTICS.SourceCount", std::to_string(d.sources.size()));
    // Numbered from 0 in vector order: sources {"a","b"} give SOURCES.0.SourceName a,
    // SOURCES.1.SourceName b and SourceCount 2.
    for (size_t j = 0; j < d.sources.size(); ++j) {
      w.addMetadata("SOURCES." + std::to_string(j) + ".SourceName", d.sources[j]);
    }
  }
  if (!d.indexes.empty()) {
    w.addMetadata("STATISTICS.IndexCount", std::to_string(d.indexes.size()));
    for (size_t i = 0; i < d.indexes.size(); ++i) {
      w.addMetadata("INDEXES." + std::to_string(i) + ".IndexName", d.indexes[i]);
    }
  }
  // Free metadata is added after the generated entries, in vector order.
  for (const auto& [name, value] : d.metadata) w.addMetadata(name, value);
  for (const auto& r : d.records) {
    if (!w.addRecord(r.key, r.searchIndex, r.source, r.text)) {
      throw std::invalid_argument("bad test key: " + r.key);
    }
  }
  std::string error;
  if (!w.writeFile(path.string(), &error)) throw std::runtime_error(path.string() + ": " + error);
}

Dict simple(const std::string& name, const std::vector<std::string>& keys) {
  Dict d;
  d.name = name;
  // Source 0 and search index 1 come from Record's defaults; key "cat" in "Animals" gets the text
  // "cat in Animals".
  for (const auto& k : keys) d.records.push_back({k, k + " in " + name});
  return d;
}

}  // namespace testdicts
