// Small index files for tests, written with the index writer: a dictionary name,
// named sources and indexes, records, and any further metadata.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testdicts {

struct Record {
  std::string key;
  std::string text;
  uint16_t source = 0;
  uint16_t searchIndex = 1;
};

struct Dict {
  std::string name;                  // INFO.DictionaryName, none when empty
  std::vector<std::string> sources;  // SOURCES.<j>.SourceName, with STATISTICS.SourceCount
  std::vector<std::string> indexes;  // INDEXES.<i>.IndexName, with STATISTICS.IndexCount
  std::vector<Record> records;
  std::vector<std::pair<std::string, std::string>> metadata;  // further names and values
};

// Writes the dictionary; the test fails on error.
void write(const std::filesystem::path& path, const Dict& dict);

// A dictionary of the given keys, each with the record "<key> in <name>".
Dict simple(const std::string& name, const std::vector<std::string>& keys);

}  // namespace testdicts
