#include "tools/lexarod/databases.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "bindings/treeconfdll.h"
#include "client/dictset.h"
#include "client/indexcheck.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/userfolders.h"
#include "text/plaintext.h"
#include "text/utf8.h"
#include "vellum/metadata.h"

namespace fs = std::filesystem;

namespace lexarod {
namespace {

constexpr const char* kReaderDll = "Reader.dll";
constexpr const char* kKeyscanDll = "Keyscan.dll";
constexpr const char* kTreeconfDll = "Treeconf.dll";
// Records are in search index 1, full-text entries in 2; 0 holds the metadata.
constexpr int kHeadwords = 1;
constexpr int kFullText = 2;
// The longest headword the word strategy looks for at the start of an article, in words.
constexpr int kHeadwordWords = 8;

bool isMetadataKey(std::string_view key) { return key.starts_with(Vellum::Metadata::kPrefix); }

bool endsWithIdx(const std::string& f) {
  return f.size() > 4 &&
         (f.compare(f.size() - 4, 4, ".idx") == 0 || f.compare(f.size() - 4, 4, ".IDX") == 0);
}

// A DICT database name is one word: the file's stem with spaces and quotes replaced.
std::string databaseName(const std::string& file) {
  std::string stem = fs::path(file).stem().string();
  for (char& c : stem) {
    if (c == ' ' || c == '"' || c == '\'' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      c = '_';
    }
  }
  if (stem.empty() || stem == "!" || stem == "*") stem = "dict";
  return stem;
}

// UTF-8 characters of s; a byte that starts no valid sequence is a character of its own.
std::vector<std::string> characters(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp;
    size_t len = 1;
    if (!text::decodeUtf8(s, pos, &cp, &len)) len = 1;
    out.push_back(s.substr(pos, len));
    pos += len;
  }
  return out;
}

size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

std::string joined(const std::vector<std::string>& chars, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < chars.size(); ++i) out += chars[i];
  return out;
}

}  // namespace

Databases::Databases() = default;
Databases::~Databases() = default;

bool Databases::open(const std::vector<std::string>& files, std::string* error) {
  if (!dicts_.Open(kReaderDll, kKeyscanDll)) {
    *error = platform::mapLibraryName(dicts_.Loaded ? kKeyscanDll : kReaderDll) +
             ": cannot load the library";
    return false;
  }
  // The same file as Reader's, so the same library and the same handles.
  keyscan_ = std::make_unique<Vellum::TKeyscanDll>(kKeyscanDll);
  if (!keyscan_->IsValid()) {
    *error = platform::mapLibraryName(kKeyscanDll) + ": cannot load the library";
    return false;
  }
  std::vector<std::string> args = files;
  // Lexaro's own set: beside the program, or in the user's folder for an installed one.
  if (args.empty()) {
    args.push_back(platform::settingsFolder(platform::programDir().string()) +
                   LexaroDictSet.DefaultFile);
  }
  // Reading a set closes what is open, so every argument becomes a list of files first.
  std::vector<std::string> indexes;
  for (const std::string& f : args) {
    if (!endsWithIdx(f)) {
      if (!readSet(f, &indexes, error)) return false;
      continue;
    }
    if (std::string why = indexFileProblem(f); !why.empty()) {
      *error = why;
      return false;
    }
    indexes.push_back(f);
  }
  dicts_.CloseAll();
  for (const std::string& f : indexes) {
    if (!OpenDictionaryFile(dicts_, f, 1)) {
      *error = f + ": Reader could not open the dictionary";
      return false;
    }
  }
  std::set<std::string> names;
  for (int i = 0; i < dicts_.Count(); ++i) {
    const TDictWrapper* w = dicts_.WrapperAt(i);
    if (keyscan_->id_isSearchIndex(w->Id, kHeadwords) != 1) {
      *error = w->FileName + ": Keyscan does not know Reader's dictionary";
      return false;
    }
    Database db;
    db.id = w->Id;
    std::string base = databaseName(w->FileName);
    db.name = base;
    for (int n = 2; names.count(db.name); ++n) db.name = base + "-" + std::to_string(n);
    names.insert(db.name);
    const TParams* info = dicts_.GetDictInfo(w->Id);
    const char* title = info->Value(Vellum::Metadata::kDictionaryName.data());
    db.description = title ? title : db.name;
    db.fullText = dicts_.GetIndexCount(w->Id) > kFullText;
    db.info = "Database " + db.name + ": " + db.description + "\n";
    if (const char* about = info->Value(Vellum::Metadata::kDictionaryInfo.data())) {
      db.info += about;
      db.info += '\n';
    }
    const TParams* stats = dicts_.GetDictStatistics(w->Id);
    if (const char* keys = stats->Value(Vellum::Metadata::kKeyCount.data())) {
      db.info += std::string("Keys: ") + keys + "\n";
    }
    db.info += db.fullText ? "Full-text entries: yes (MATCH strategy word)\n"
                           : "Full-text entries: none\n";
    for (int s = 0, count = dicts_.GetSourceCount(w->Id);
         s < count && s < Vellum::Metadata::kMaxDescriptions; ++s) {
      const TParams* src = dicts_.GetSourceInfo(w->Id, s);
      for (auto name : {Vellum::Metadata::kSourceName, Vellum::Metadata::kSourceUrl,
                        Vellum::Metadata::kSourceInfo}) {
        if (const char* v = src->Value(name.data())) {
          db.info += "\n";
          db.info += v;
          db.info += '\n';
        }
      }
    }
    dbs_.push_back(std::move(db));
  }
  return true;
}

// The active dictionaries of a set file, by their absolute names, appended to indexes.
bool Databases::readSet(const std::string& file, std::vector<std::string>* indexes,
                        std::string* error) {
  std::error_code ec;
  std::string path = fs::absolute(file, ec).string();
  if (!fs::is_regular_file(path, ec)) {
    *error = file + ": dictionary set file doesn't exist";
    return false;
  }
  TTreeconfDll conf;
  if (!conf.Load(kTreeconfDll)) {
    *error = platform::mapLibraryName(kTreeconfDll) + ": cannot load the library";
    return false;
  }
  int tree = conf.AddIni();
  if (!tree) {
    *error = platform::mapLibraryName(kTreeconfDll) + ": cannot create a settings tree";
    return false;
  }
  // Names in the set resolve against the set file's folder.
  std::string before = platform::currentDir();
  platform::setCurrentDir(fs::path(path).parent_path().string());
  TDictSetLoad loaded = LoadDictSet(TDictSetTrees{conf, 0, tree}, dicts_, path, {}, LexaroDictSet);
  platform::setCurrentDir(before);
  if (!loaded.Found) {
    *error = path + ": dictionary set file doesn't exist";
    return false;
  }
  for (int i = 0; i < dicts_.Count(); ++i) {
    const TDictWrapper* w = dicts_.WrapperAt(i);
    if (w->FileName.empty()) {
      *error = path + ": a DICTIONARY section without DictFile";
      return false;
    }
    if (!w->Id) {
      std::string why = indexFileProblem(w->FileName);
      *error = why.empty() ? w->FileName + ": Reader could not open the dictionary" : why;
      return false;
    }
    if (dicts_.IsActiveDict(w->Id) == 1) indexes->push_back(w->FileName);
  }
  return true;
}

const Database* Databases::find(std::string_view name) const {
  for (const Database& db : dbs_) {
    if (db.name == name) return &db;
  }
  return nullptr;
}

void Databases::define(const Database& db, const std::string& word, std::vector<Definition>* out) {
  if (isMetadataKey(word)) return;
  IndexRecord* list = keyscan_->id_readByKey(db.id, word.c_str());
  for (const IndexRecord* r = list; r; r = r->next) {
    if (r->searchIndex != kHeadwords) continue;
    Definition d;
    d.key = r->key ? r->key : word;
    std::string_view html(r->text ? r->text : "", r->text ? static_cast<size_t>(r->length) : 0);
    text::appendPlainText(d.text, html, "");
    out->push_back(std::move(d));
  }
  freeIndexRecords(list);
}

bool Databases::hasPrefix(int id, const std::string& prefix, std::string* first) {
  IndexRecord* list = keyscan_->id_queryByPartialKeyLimited(id, prefix.c_str(), 1);
  if (!list) return false;
  if (first) first->assign(list->key ? list->key : "");
  freeIndexRecords(list);
  return true;
}

// The first key under a prefix is the prefix's own when it is a key: the walk gives
// a node's records before its children's.
bool Databases::isKey(int id, const std::string& key) {
  std::string first;
  return hasPrefix(id, key, &first) && first.size() == key.size();
}

// The characters that follow prefix in some key: each byte tried in the trie, and the
// continuation bytes of a multi-byte character tried under its lead byte.
void Databases::childChars(int id, const std::string& prefix, std::vector<std::string>* chars) {
  std::set<std::string> seen;
  std::string probe = prefix;
  std::string first;
  auto expand = [&](auto& self, size_t need) -> void {
    size_t have = probe.size() - prefix.size();
    if (have == need) {
      // The key as stored: a folded index gives its own spelling of the character.
      std::string c = first.size() >= prefix.size() + need ? first.substr(prefix.size(), need)
                                                           : probe.substr(prefix.size());
      if (seen.insert(c).second) chars->push_back(c);
      return;
    }
    for (int b = 0x80; b <= 0xBF; ++b) {
      probe.push_back(static_cast<char>(b));
      if (hasPrefix(id, probe, &first)) self(self, need);
      probe.pop_back();
    }
  };
  for (int b = 0x20; b <= 0xF7; ++b) {
    if (b == 0x7F || (b >= 0x80 && b < 0xC2)) continue;
    probe.push_back(static_cast<char>(b));
    if (hasPrefix(id, probe, &first)) expand(expand, utf8Length(static_cast<unsigned char>(b)));
    probe.pop_back();
  }
}

void Databases::lev(const Database& db, const std::string& word, std::vector<std::string>* out) {
  std::set<std::string> found;
  std::string first;
  auto check = [&](const std::string& candidate) {
    if (candidate.empty() || isMetadataKey(candidate)) return;
    if (hasPrefix(db.id, candidate, &first) && first.size() == candidate.size())
      found.insert(first);
  };
  const std::vector<std::string> chars = characters(word);
  const size_t n = chars.size();
  check(word);
  std::vector<std::string> children;
  for (size_t i = 0; i <= n; ++i) {
    const std::string prefix = joined(chars, 0, i);
    // Walking down the word: once no key starts with its first i characters, no key
    // one edit away has an edit further on.
    if (i > 0 && !hasPrefix(db.id, prefix, nullptr)) break;
    const std::string rest = joined(chars, i, n);
    const std::string after = joined(chars, i + 1, n);
    if (i < n) check(prefix + after);
    children.clear();
    childChars(db.id, prefix, &children);
    for (const std::string& c : children) {
      check(prefix + c + rest);
      if (i < n && c != chars[i]) check(prefix + c + after);
    }
  }
  for (const std::string& k : found) {
    if (out->size() >= matchLimit) break;
    out->push_back(k);
  }
}

// Full-text entries name articles, not keys: an article's key is the longest run of
// words at the start of its first line that is a key of the dictionary, which is how
// the dictionaries lexarod serves begin their articles.
void Databases::words(const Database& db, const std::string& word, std::vector<std::string>* out) {
  std::set<std::string> found;
  std::string first;
  if (hasPrefix(db.id, word, &first) && first.size() == word.size()) found.insert(first);
  // The entries are looked for even where the metadata do not count a full-text index.
  if (!isMetadataKey(word)) {
    keyscan_->id_addSearchIndex(db.id, kFullText);
    keyscan_->id_removeSearchIndex(db.id, kHeadwords);
    IndexRecord* list = keyscan_->id_readByKey(db.id, word.c_str());
    keyscan_->id_addSearchIndex(db.id, kHeadwords);
    keyscan_->id_removeSearchIndex(db.id, kFullText);
    std::string line;
    for (const IndexRecord* r = list; r && found.size() < matchLimit; r = r->next) {
      if (r->searchIndex != kFullText || !r->text) continue;
      std::string_view body(r->text, static_cast<size_t>(r->length));
      size_t end = std::min({body.find("<br"), body.find('\n'), body.size()});
      line.clear();
      text::appendPlainText(line, body.substr(0, end), "");
      if (size_t lf = line.find('\n'); lf != std::string::npos) line.resize(lf);
      // Word ends, longest first.
      std::vector<size_t> ends;
      for (size_t i = 0; i < line.size() && ends.size() < kHeadwordWords; ++i) {
        if (line[i] == ' ' && i > 0 && line[i - 1] != ' ') ends.push_back(i);
      }
      if (ends.size() < kHeadwordWords) ends.push_back(line.size());
      for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        std::string candidate = line.substr(0, *it);
        while (!candidate.empty() && (candidate.back() == ',' || candidate.back() == ';')) {
          candidate.pop_back();
        }
        if (candidate.empty()) continue;
        if (hasPrefix(db.id, candidate, &first) && first.size() == candidate.size()) {
          found.insert(first);
          break;
        }
      }
    }
    freeIndexRecords(list);
  }
  for (const std::string& k : found) {
    if (out->size() >= matchLimit) break;
    out->push_back(k);
  }
}

void Databases::match(const Database& db, Strategy strategy, const std::string& word,
                      std::vector<std::string>* out) {
  switch (strategy) {
    case Strategy::exact: {
      std::string first;
      if (!isMetadataKey(word) && hasPrefix(db.id, word, &first) && first.size() == word.size()) {
        out->push_back(first);
      }
      return;
    }
    case Strategy::prefix: {
      // One more than the limit covers a metadata key among them.
      IndexRecord* list = keyscan_->id_queryByPartialKeyLimited(
          db.id, word.c_str(), static_cast<int>(std::min<size_t>(matchLimit + 1, 1 << 30)));
      size_t from = out->size();
      for (const IndexRecord* r = list; r && out->size() - from < matchLimit; r = r->next) {
        if (r->key && !isMetadataKey(r->key)) out->emplace_back(r->key);
      }
      freeIndexRecords(list);
      // The trie gives its keys in byte order already; a file may not.
      auto begin = out->begin() + static_cast<long>(from);
      if (!std::is_sorted(begin, out->end())) std::sort(begin, out->end());
      out->erase(std::unique(begin, out->end()), out->end());
      return;
    }
    case Strategy::word:
      words(db, word, out);
      return;
    case Strategy::lev:
      lev(db, word, out);
      return;
  }
}

}  // namespace lexarod
