#include "mcr/morphology.h"

#include <hunspell/hunspell.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "text/recode.h"
#include "text/utf8.h"

namespace mcr {

namespace fs = std::filesystem;

namespace {

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A single word: no white space or control characters, valid UTF-8, not too long.
bool isWord(std::string_view word) {
  if (word.empty() || word.size() > TMorphology::maxWordBytes) return false;
  for (char ch : word) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return text::isValidUtf8(word);
}

// The first of folders holding every one of names.
std::optional<fs::path> findIn(const std::vector<fs::path>& folders,
                               const std::vector<std::string>& names) {
  for (const fs::path& folder : folders) {
    bool all = true;
    for (const std::string& name : names) {
      std::error_code ec;
      if (!fs::is_regular_file(folder / name, ec)) all = false;
    }
    if (all) return folder;
  }
  return std::nullopt;
}

std::vector<fs::path> searchPath(const fs::path& own, const char* envVar,
                                 std::initializer_list<const char*> system) {
  std::vector<fs::path> folders{own};
  if (const char* env = std::getenv(envVar)) {
    std::stringstream list(env);
    std::string item;
    while (std::getline(list, item, ':')) {
      if (!item.empty()) folders.emplace_back(item);
    }
  }
  for (const char* s : system) folders.emplace_back(s);
  return folders;
}

}  // namespace

struct TMorphology::Source {
  virtual ~Source() = default;
  // Loads what the source would load at its first word.
  virtual void prepare() const {}
  // The dictionary form, "" when known as its own form, nothing when not known.
  virtual std::optional<std::string> reduce(std::string_view word) const = 0;
};

namespace {

// Irregular forms: "form base [base...]" a line, the first base taken.
class ExceptionList : public TMorphology::Source {
 public:
  static std::unique_ptr<ExceptionList> load(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return nullptr;
    auto list = std::make_unique<ExceptionList>();
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string form, base;
      if (fields >> form >> base) list->bases_.emplace(asciiLower(form), base);
    }
    return list;
  }

  std::optional<std::string> reduce(std::string_view word) const override {
    auto it = bases_.find(asciiLower(word));
    if (it == bases_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::unordered_map<std::string, std::string> bases_;
};

// The TRY letters of an .aff file, read as UTF-8 or through the file's SET character
// set; empty when there are none (every word then reaches the dictionary).
std::u32string tryLetters(const fs::path& aff) {
  std::ifstream in(aff);
  std::string line, set, letters;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("SET ", 0) == 0) set = line.substr(4);
    if (line.rfind("TRY ", 0) == 0) letters = line.substr(4);
  }
  std::string utf8 = letters;
  if (!set.empty() && !text::isUtf8Name(set)) {
    text::Recoder fromDict(set, "UTF-8");
    if (!fromDict.ok() || !fromDict.convert(letters, &utf8)) return {};
  }
  std::u32string out;
  char32_t cp = 0;
  size_t len = 0;
  for (size_t i = 0; i < utf8.size(); i += len) {
    if (!text::decodeUtf8(utf8, i, &cp, &len)) return {};
    out.push_back(cp);
  }
  return out;
}

// A Hunspell dictionary, asked only about words written in its letters (its TRY line)
// and loaded on the first of them: its words take tens of megabytes, which a reader who
// never looks up a word of its language should not pay for.
class HunspellDict : public TMorphology::Source {
 public:
  HunspellDict(fs::path aff, fs::path dic)
      : aff_(std::move(aff)), dic_(std::move(dic)), alphabet_(tryLetters(aff_)) {}
  ~HunspellDict() override {
    if (h_) Hunspell_destroy(h_);
  }

  void prepare() const override {
    if (!h_ && !failed_) load();
  }

  std::optional<std::string> reduce(std::string_view word) const override {
    if (!inAlphabet(word) || (!h_ && (failed_ || !load()))) return std::nullopt;
    std::string w(word);
    // A word this dictionary's character set cannot hold is not its word.
    if (toDict_ && !toDict_->convert(word, &w)) return std::nullopt;
    if (!Hunspell_spell(h_, w.c_str())) return std::nullopt;
    char** stems = nullptr;
    int n = Hunspell_stem(h_, &stems, w.c_str());
    std::string stem = n > 0 && stems[0] ? stems[0] : "";
    Hunspell_free_list(h_, &stems, n);
    if (stem.empty()) return std::string();
    std::string out = stem;
    if (fromDict_ && !fromDict_->convert(stem, &out)) return std::string();
    return out;
  }

 private:
  // Every letter of word is one of the dictionary's, in either letter case; other
  // characters of the ASCII range do not count.
  bool inAlphabet(std::string_view word) const {
    if (alphabet_.empty()) return true;
    char32_t cp = 0;
    size_t len = 0;
    for (size_t i = 0; i < word.size(); i += len) {
      if (!text::decodeUtf8(word, i, &cp, &len)) return false;
      if (cp < 0x80 && ((cp | 0x20) < 'a' || (cp | 0x20) > 'z')) continue;
      if (alphabet_.find(cp) == std::u32string::npos &&
          alphabet_.find(otherCase(cp)) == std::u32string::npos)
        return false;
    }
    return true;
  }

  // The other letter case of Latin, Latin-1 and Cyrillic letters; others as they are.
  static char32_t otherCase(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
  }

  bool load() const {
    failed_ = true;
    Hunhandle* h = Hunspell_create(aff_.c_str(), dic_.c_str());
    if (!h) return false;
    const char* enc = Hunspell_get_dic_encoding(h);
    const std::string encoding = enc && *enc ? enc : "ISO8859-1";
    if (!text::isUtf8Name(encoding)) {
      toDict_ = std::make_unique<text::Recoder>("UTF-8", encoding);
      fromDict_ = std::make_unique<text::Recoder>(encoding, "UTF-8");
      if (!toDict_->ok() || !fromDict_->ok()) {
        Hunspell_destroy(h);
        return false;
      }
    }
    h_ = h;
    failed_ = false;
    return true;
  }

  fs::path aff_, dic_;
  std::u32string alphabet_;
  // Made by the first word of the alphabet; the handle is used by one thread at a time.
  mutable Hunhandle* h_ = nullptr;
  mutable bool failed_ = false;
  mutable std::unique_ptr<text::Recoder> toDict_, fromDict_;
};

}  // namespace

TMorphology::~TMorphology() = default;

std::unique_ptr<TMorphology> TMorphology::open(const fs::path& dictFile) {
  std::ifstream in(dictFile);
  if (!in) return nullptr;
  const fs::path own = dictFile.has_parent_path() ? dictFile.parent_path() : fs::path(".");
  const auto wordnet = searchPath(own, "WNSEARCHDIR", {"/usr/share/wordnet"});
  const auto hunspell = searchPath(own, "DICPATH", {"/usr/share/hunspell", "/usr/share/myspell"});
  std::unique_ptr<TMorphology> m(new TMorphology());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, name;
    if (!(fields >> kind >> name) || kind[0] == '#') continue;
    // An absolute name stays as it is: a folder joined with it gives the name itself.
    if (kind == "exceptions") {
      auto folder = findIn(wordnet, {name});
      if (!folder) continue;
      if (auto list = ExceptionList::load(*folder / name)) m->sources_.push_back(std::move(list));
    } else if (kind == "hunspell") {
      // Hunspell makes a handle even of files that are not there: look first.
      auto folder = findIn(hunspell, {name + ".aff", name + ".dic"});
      if (!folder) continue;
      m->sources_.push_back(
          std::make_unique<HunspellDict>(*folder / (name + ".aff"), *folder / (name + ".dic")));
    }
  }
  if (m->sources_.empty()) return nullptr;
  return m;
}

std::optional<std::string> TMorphology::normalize(std::string_view word) const {
  if (word.empty()) {
    for (const auto& source : sources_) source->prepare();
    return std::nullopt;
  }
  if (!isWord(word)) return std::nullopt;
  for (const auto& source : sources_) {
    std::optional<std::string> form = source->reduce(word);
    if (!form) continue;
    if (form->empty() || *form == word) return std::nullopt;
    return form;
  }
  return std::nullopt;
}

}  // namespace mcr
