#include "mcr/morphology.h"

#include <hunspell/hunspell.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "text/recode.h"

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

class HunspellDict : public TMorphology::Source {
 public:
  static std::unique_ptr<HunspellDict> load(const fs::path& aff, const fs::path& dic) {
    Hunhandle* h = Hunspell_create(aff.c_str(), dic.c_str());
    if (!h) return nullptr;
    auto dict = std::unique_ptr<HunspellDict>(new HunspellDict(h));
    const char* enc = Hunspell_get_dic_encoding(h);
    std::string encoding = enc && *enc ? enc : "ISO8859-1";
    if (!text::isUtf8Name(encoding)) {
      dict->toDict_ = std::make_unique<text::Recoder>("UTF-8", encoding);
      dict->fromDict_ = std::make_unique<text::Recoder>(encoding, "UTF-8");
      if (!dict->toDict_->ok() || !dict->fromDict_->ok()) return nullptr;
    }
    return dict;
  }
  ~HunspellDict() override { Hunspell_destroy(h_); }

  std::optional<std::string> reduce(std::string_view word) const override {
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
  explicit HunspellDict(Hunhandle* h) : h_(h) {}
  Hunhandle* h_;
  std::unique_ptr<text::Recoder> toDict_, fromDict_;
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
      auto dict = HunspellDict::load(*folder / (name + ".aff"), *folder / (name + ".dic"));
      if (dict) m->sources_.push_back(std::move(dict));
    }
  }
  if (m->sources_.empty()) return nullptr;
  return m;
}

std::optional<std::string> TMorphology::normalize(std::string_view word) const {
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
