// The dictionaries lexarod serves: opened through Reader (which loads Keyscan) from
// .idx files or dictionary set files, then queried through Keyscan's handle-taking
// functions, since Reader's dictionary ids are Keyscan's handles and both run on the
// one Keyscan.so loaded in the process. Everything is read-only: the index files are
// mapped, so any number of server processes share one set of files.
//
// Not thread-safe: the full-text search switches a dictionary's search indexes for the
// time of one call, as the single-threaded server allows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bindings/keyscandll.h"
#include "client/openeddicts.h"

namespace lexarod {

struct Database {
  std::string name;         // a DICT database name: the file's stem, made unique
  std::string description;  // the dictionary's name
  std::string info;         // SHOW INFO's text, lines ending in LF
  int id = 0;               // Reader's id, Keyscan's handle
  bool fullText = false;    // the index holds full-text entries (search index 2)
};

enum class Strategy { exact, prefix, word, lev };

struct Definition {
  std::string key;
  std::string text;  // plain text, lines ending in LF
};

class Databases {
 public:
  Databases();
  ~Databases();
  Databases(const Databases&) = delete;
  Databases& operator=(const Databases&) = delete;

  // Each argument an index file (ending in ".idx") or a dictionary set file, whose
  // active dictionaries are served; none: the LexaroDicts.ini beside the program.
  // False with *error naming the file and the cause.
  bool open(const std::vector<std::string>& files, std::string* error);

  const std::vector<Database>& list() const { return dbs_; }
  // By name, exactly as SHOW DB lists it; null when there is none.
  const Database* find(std::string_view name) const;

  // The records of word, as plain text; appended to out.
  void define(const Database& db, const std::string& word, std::vector<Definition>* out);
  // The keys strategy finds for word, sorted by bytes, each once, at most matchLimit.
  void match(const Database& db, Strategy strategy, const std::string& word,
             std::vector<std::string>* out);

  size_t matchLimit = 10000;

 private:
  bool readSet(const std::string& file, std::vector<std::string>* indexes, std::string* error);
  bool isKey(int id, const std::string& key);
  bool hasPrefix(int id, const std::string& prefix, std::string* first);
  void childChars(int id, const std::string& prefix, std::vector<std::string>* chars);
  void lev(const Database& db, const std::string& word, std::vector<std::string>* out);
  void words(const Database& db, const std::string& word, std::vector<std::string>* out);

  TOpenedDicts dicts_;
  std::unique_ptr<Vellum::TKeyscanDll> keyscan_;
  std::vector<Database> dbs_;
};

}  // namespace lexarod
