#include "tools/idxc/compiler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "client/resources.h"
#include "glossa/langdata.h"
#include "keyscan/writer/idxwriter.h"
#include "platform/dynlib.h"
#include "text/codepage.h"
#include "tools/idxc/files.h"
#include "tools/idxc/text.h"
#include "tools/idxc/wordtable.h"
#include "vellum/metadata.h"

namespace idxc {
namespace {

namespace meta = Vellum::Metadata;

constexpr uint16_t kHeadwordIndex = 1;
constexpr uint16_t kFulltextIndex = 2;

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A headword for a message: zero bytes shown as \0.
std::string printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

// A headword record as one number: the key's node and the article's body.
uint64_t pairOf(idxw::IndexWriter::NodeId node, idxw::IndexWriter::BodyId body) {
  return uint64_t{node} << 32 | body;
}

// Two characters of the output file's name, upper-cased: the dictionary bar's label.
std::string iconTextFor(const std::string& output) {
  std::string stem = baseName(output);
  std::string out;
  size_t n = 0;
  for (size_t i = 0; i < stem.size() && n < 2;) {
    char32_t cp;
    size_t len;
    if (!decodeUtf8(stem, i, &cp, &len)) break;
    if (cp == '.') break;
    if (isWordChar(cp)) {
      if (cp < 0x80 && cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
      appendUtf8(out, cp);
      ++n;
    }
    i += len;
  }
  return out;
}

// The value the options give a metadata entry (the last one given), or fallback.
std::string optionValue(const Options& o, std::string_view section, std::string_view field,
                        std::string fallback) {
  const std::string name = meta::name(section, field);
  for (const auto& [k, v] : o.metadata) {
    if (k == name) fallback = v;
  }
  return fallback;
}

bool caseSensitive(const Options& o) {
  return optionValue(o, meta::kOptions, meta::kCaseSensitive, "0") == "1";
}

// Keys of a case-insensitive index are stored in one letter case. Keyscan folds the
// letters its language data knows and follows the first child that matches, without
// going back: two children of one node that differ only in case would leave every key
// below the second one out of reach ("apple" behind "APPLE"). So the letters folded
// here are those of the language data file the index names, read as Keyscan's
// language service reads it: as named, else beside this program. Without readable
// data only the ASCII letters fold. Keys beginning with '_' go to upper case, where
// they meet the metadata keys ("_METADATA.") without a second child of another case.
class KeyCase {
 public:
  KeyCase(const std::string& languageFile, bool sensitive) : sensitive_(sensitive) {
    if (sensitive) return;
    std::unique_ptr<Glossa::TLangData> parsed;
    for (const std::filesystem::path& p :
         {std::filesystem::path(languageFile), platform::programDir() / languageFile}) {
      std::error_code ec;
      if (languageFile.empty() || !std::filesystem::is_regular_file(p, ec)) continue;
      try {
        parsed = Glossa::TLangData::parse(readFileBytes(p.string()));
      } catch (const std::exception&) {
      }
      break;
    }
    const Glossa::TLangData& data = parsed ? *parsed : Glossa::TLangData::ascii();
    for (int b = 0; b < 256; ++b) {
      lower_[b] = data.lower(b);
      upper_[b] = data.upper(b);
    }
  }
  void apply(std::string& key) const {
    if (sensitive_ || key.empty()) return;
    const uint8_t* table = key[0] == '_' ? upper_ : lower_;
    for (char& c : key) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
  }

 private:
  bool sensitive_;
  uint8_t lower_[256];
  uint8_t upper_[256];
};

// The resources of the dictionary under way: their bytes go to a temporary file beside
// the output as they come (the table after them, see client/resources.h), so that no
// more than one resource is held in memory; commit renames it into place.
class ResourceWriter {
 public:
  explicit ResourceWriter(std::string target) : target_(std::move(target)) {}
  ~ResourceWriter() { discard(); }
  ResourceWriter(const ResourceWriter&) = delete;
  ResourceWriter& operator=(const ResourceWriter&) = delete;

  // False when a resource of that name came before (it stays).
  bool add(const std::string& name, std::string_view bytes) {
    if (entries_.count(name)) return false;
    if (fd_ < 0) begin();
    writeAll(bytes.data(), bytes.size());
    entries_.emplace(name, std::make_pair(end_, uint64_t{bytes.size()}));
    end_ += bytes.size();
    return true;
  }
  size_t count() const { return entries_.size(); }
  const std::string& target() const { return target_; }

  void commit() {
    if (fd_ < 0) return;
    if (entries_.size() > UINT32_MAX) throw std::runtime_error(target_ + ": too many resources");
    std::string names, table;
    for (const auto& [name, place] : entries_) {
      if (names.size() + name.size() > UINT32_MAX)
        throw std::runtime_error(target_ + ": resource names too long");
      putU32(table, static_cast<uint32_t>(names.size()));
      putU32(table, static_cast<uint32_t>(name.size()));
      putU64(table, place.first);
      putU64(table, place.second);
      names += name;
    }
    std::string head;
    putU32(head, static_cast<uint32_t>(entries_.size()));
    putU32(head, static_cast<uint32_t>(names.size()));
    const uint64_t tableAt = end_;
    writeAll(head.data(), head.size());
    writeAll(table.data(), table.size());
    writeAll(names.data(), names.size());
    std::string header(resources::kMagic, sizeof resources::kMagic);
    putU64(header, tableAt);
    if (::pwrite(fd_, header.data(), header.size(), 0) != ssize_t(header.size()) ||
        ::fsync(fd_) != 0) {
      failWrite();
    }
    ::close(fd_);
    fd_ = -1;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) failWrite();
    temp_.clear();
  }

  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  static void putU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<char*>(&v), 4); }
  static void putU64(std::string& out, uint64_t v) { out.append(reinterpret_cast<char*>(&v), 8); }

  void begin() {
    const size_t slash = target_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string tmpl =
        folder + "." + target_.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    fd_ = ::mkstemp(tmpl.data());
    if (fd_ < 0) {
      throw std::runtime_error(target_ + ": cannot write the resources: " + std::strerror(errno));
    }
    temp_ = tmpl;
    ::fchmod(fd_, 0644);
    const std::string room(resources::kHeaderSize, '\0');
    writeAll(room.data(), room.size());
    end_ = resources::kHeaderSize;
  }
  void writeAll(const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(fd_, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) failWrite();
      p += w;
      n -= size_t(w);
    }
  }
  [[noreturn]] void failWrite() {
    const std::string why = std::strerror(errno);
    discard();
    throw std::runtime_error(target_ + ": cannot write the resources: " + why);
  }

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  uint64_t end_ = 0;
  std::map<std::string, std::pair<uint64_t, uint64_t>> entries_;  // name -> offset, size
};

class Compiler : public ArticleSink {
 public:
  Compiler(const Options& o, const Reporter& r)
      : opt_(o),
        rep_(r),
        cp_(o.encoding),
        keyCase_(optionValue(o, meta::kOptions, meta::kLanguageFile, languageFileFor(cp_.name())),
                 caseSensitive(o)),
        words_(o.fulltextLimit),
        resources_(resources::fileFor(o.output)) {}

  Summary run();

  void article(const std::vector<std::string>& headwords, std::string_view html) override;
  void resource(const std::string& name, std::string_view bytes) override;
  void progress(uint64_t done, uint64_t total) override {
    if (rep_.headwords) rep_.headwords(keys_);
    if (rep_.progress) rep_.progress(stage_, done, total);
    stopIfCancelled();
  }
  void stopIfCancelled() const {
    if (rep_.cancelled && rep_.cancelled()) throw Cancelled();
  }
  void warning(const std::string& text) override { warn(text); }

 private:
  struct SourceStats {
    SourceMeta meta;
    std::string file;
    size_t keys = 0;
    size_t articles = 0;
  };

  void warn(const std::string& s) {
    if (rep_.warning) rep_.warning(s);
  }
  SourceMeta readInput(Format f, const std::string& in);
  void addFulltext();
  void addMetadata();

  const Options& opt_;
  const Reporter& rep_;
  CodePage cp_;
  KeyCase keyCase_;
  idxw::IndexWriter writer_{idxw::ChildOrder::bytes, idxw::Layout::grouped};
  std::string stage_;
  uint16_t source_ = 0;
  std::string file_;
  std::vector<SourceStats> sources_;
  // Distinct headword keys: the writer's keys while the inputs are read, before the
  // full-text and metadata keys join them.
  size_t keys_ = 0;
  // Node and body of the headword records of the current input, for the keys that have
  // more than one of them; a key with one is checked against its last record alone.
  std::unordered_set<uint64_t> sourcePairs_;
  std::vector<uint16_t> bodySource_;  // body id -> first source
  WordTable words_;
  size_t fulltextWords_ = 0;
  size_t skipped_ = 0;
  ResourceWriter resources_;
};

void Compiler::resource(const std::string& given, std::string_view bytes) {
  std::string name = given;
  const std::string why = resourceNameProblem(name);
  if (!why.empty()) throw InputError(file_, "", why + "; refused");
  stopIfCancelled();
  if (!resources_.add(name, bytes)) {
    warn(file_ + ": the resource \"" + name + "\" comes twice; the first one is kept");
  }
}

void Compiler::article(const std::vector<std::string>& headwords, std::string_view html) {
  sources_.back().articles++;
  const size_t before = writer_.bodyCount();
  const idxw::IndexWriter::BodyId body = writer_.addBody(cp_.body(html));
  if (writer_.bodyCount() > before) {
    bodySource_.push_back(source_);
    if (opt_.fulltext) {
      forEachWord(html, [&](std::string_view w) { words_.add(w, body); });
    }
  }
  for (const std::string& hw : headwords) {
    std::string key;
    const std::string clean = collapseSpaces(hw);
    if (clean.empty()) continue;
    if (!cp_.key(clean, &key)) {
      warn(file_ + ": headword \"" + clean + "\" cannot be written in " + cp_.name() +
           "; left out");
      ++skipped_;
      continue;
    }
    keyCase_.apply(key);
    if (key.size() > idxw::kMaxKeyLength) {
      warn(file_ + ": headword \"" + clean.substr(0, 40) +
           "...\" is longer than 255 bytes; left out");
      ++skipped_;
      continue;
    }
    if (startsWith(key, idxw::kMetadataPrefix)) {
      warn(file_ + ": headword \"" + clean + "\" would pose as metadata; left out");
      ++skipped_;
      continue;
    }
    if (key.find('\0') != std::string::npos) {
      warn(file_ + ": headword \"" + printable(clean) + "\" holds a zero byte; left out");
      ++skipped_;
      continue;
    }
    // One record per article and key, however often the input lists the pair. The
    // records of a key come in the order they were filed, so those of the current
    // input are the last ones: a key whose last record is from an earlier input (or
    // that has none) is new to this input, and one with a single record of this input
    // has only that body to compare with.
    idxw::IndexWriter::NodeId node;
    if (!writer_.keyNode(key, &node)) continue;  // cannot happen: the key was checked above
    idxw::IndexWriter::RecordInfo last;
    const bool seen = writer_.lastRecord(node, &last) && last.source == source_ &&
                      last.searchIndex == kHeadwordIndex;
    if (!seen) {
      sources_.back().keys++;
    } else if (last.body == body) {
      continue;
    } else {
      // The key's second record of this input or later: from here on its pairs go in
      // the set, the one already filed included.
      sourcePairs_.insert(pairOf(node, last.body));
      if (!sourcePairs_.insert(pairOf(node, body)).second) continue;
    }
    writer_.addRecord(node, kHeadwordIndex, source_, body);
  }
  keys_ = writer_.keyCount();
}

void Compiler::addFulltext() {
  stage_ = "full text";
  // Byte order of the words, so records are added in a fixed order. Each word's first
  // eight bytes, zero-padded, in one number that orders as they do: most comparisons
  // of a million words end there, without reaching for the words' text.
  struct Sorted {
    uint64_t prefix;
    uint32_t id;
  };
  std::vector<Sorted> sorted(words_.size());
  for (uint32_t i = 0; i < sorted.size(); ++i) {
    const std::string_view w = words_.word(i);
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k) {
      prefix = prefix << 8 | (k < w.size() ? static_cast<uint8_t>(w[k]) : 0);
    }
    sorted[i] = Sorted{prefix, i};
  }
  std::sort(sorted.begin(), sorted.end(), [this](const Sorted& a, const Sorted& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return words_.word(a.id) < words_.word(b.id);
  });
  std::string key;
  size_t n = 0;
  for (const Sorted& entry : sorted) {
    const uint32_t id = entry.id;
    if ((++n & 8191) == 0) progress(n, sorted.size());
    if (!words_.hasBodies(id)) continue;
    if (!cp_.key(words_.word(id), &key) || key.size() > idxw::kMaxKeyLength) continue;
    keyCase_.apply(key);
    idxw::IndexWriter::NodeId node;
    if (writer_.keyNode(key, &node)) {
      words_.forEachBody(id, [&](uint32_t body) {
        writer_.addRecord(node, kFulltextIndex, bodySource_[body], body);
      });
    }
    ++fulltextWords_;
  }
  words_ = WordTable(0);
  progress(sorted.size(), sorted.size());
}

void Compiler::addMetadata() {
  std::map<std::string, std::string> meta;
  const SourceMeta& first = sources_.front().meta;
  std::string name;
  for (const auto& s : sources_) {
    const std::string n = s.meta.name.empty() ? baseName(s.file) : s.meta.name;
    if (!name.empty()) name += " + ";
    name += n;
  }
  using namespace Vellum::Metadata;
  auto set = [&](std::string_view section, std::string_view field, std::string value) {
    meta[Vellum::Metadata::name(section, field)] = std::move(value);
  };
  set(kInfo, kDictionaryName, name);
  set(kInfo, kDictionaryInfo,
      sources_.size() == 1 && !first.description.empty() ? first.description : name);
  set(kInfo, kIconText, iconTextFor(opt_.output));
  // The inputs that name their headwords' language; none when they disagree.
  std::string language;
  for (const auto& s : sources_) {
    if (s.meta.language.empty()) continue;
    if (!language.empty() && language != s.meta.language) {
      language.clear();
      break;
    }
    language = s.meta.language;
  }
  set(kInfo, kKeyLanguage, language);
  set(kOptions, kCaseSensitive, "0");
  set(kOptions, kLanguageFile, languageFileFor(cp_.name()));

  const int indexCount = opt_.fulltext ? 3 : 2;
  set(kStatistics, kIndexCount, std::to_string(indexCount));
  set(kStatistics, kSourceCount, std::to_string(sources_.size()));
  set(kStatistics, kKeyCount, std::to_string(keys_));
  set(kStatistics, kArticleCount, std::to_string(bodySource_.size()));
  set(kStatistics, kFullTextWordCount, std::to_string(fulltextWords_));
  auto numbered = [](std::string_view section, size_t n) {
    return std::string(section) + std::to_string(n) + ".";
  };
  const char* indexNames[] = {"Metadata", "Headwords", "Full text"};
  for (int i = 0; i < indexCount; ++i)
    set(numbered(kIndexes, size_t(i)), kIndexName, indexNames[i]);
  set(numbered(kIndexes, 1), kKeyCount, std::to_string(keys_));
  if (opt_.fulltext) set(numbered(kIndexes, 2), kKeyCount, std::to_string(fulltextWords_));
  for (size_t j = 0; j < sources_.size(); ++j) {
    const SourceStats& s = sources_[j];
    const std::string p = numbered(kSources, j);
    set(p, kSourceName, s.meta.name.empty() ? baseName(s.file) : s.meta.name);
    set(p, kSourceFile, baseName(s.file));
    set(p, kSourceFormat, s.meta.format);
    set(p, kSourceUrl, s.meta.url);
    set(p, kSourceInfo, s.meta.info);
    set(p, kKeyCount, std::to_string(s.keys));
    set(p, kArticleCount, std::to_string(s.articles));
  }
  for (const auto& [k, v] : opt_.metadata) meta[k] = v;
  for (const auto& [k, v] : meta) {
    if (v.empty()) continue;
    std::string entry;
    if (!cp_.key(k, &entry) || entry.size() + idxw::kMetadataPrefix.size() > idxw::kMaxKeyLength) {
      throw std::runtime_error("metadata name \"" + k + "\" cannot be a key");
    }
    writer_.addMetadata(entry, cp_.text(v));
  }
}

// The index just written sits in the page cache in the small pages the writes left;
// once it is on disk (the writer syncs before renaming it into place), it goes, so
// that the first lookups map it in large units like any other index.
void dropFromPageCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

SourceMeta Compiler::readInput(Format f, const std::string& in) {
  switch (f) {
    case Format::dictd:
      return readDictd(in, *this, opt_.read);
    case Format::stardict:
      return readStarDict(in, *this, opt_.read);
    case Format::dsl:
      return readDsl(in, *this, opt_.read);
    case Format::mdict:
      return readMdict(in, *this, opt_.read);
    case Format::xdxf:
      return readXdxf(in, *this, opt_.read);
    case Format::tab:
    case Format::automatic:
      return readTabText(in, *this, opt_.read);
  }
  return {};
}

Summary Compiler::run() {
  const auto start = std::chrono::steady_clock::now();
  if (opt_.inputs.empty()) throw std::runtime_error("no input");
  if (opt_.output.empty()) throw std::runtime_error("no output file (-o)");
  if (opt_.inputs.size() > 65535) throw std::runtime_error("too many inputs");
  refuseInputAsOutput(opt_.output, opt_.inputs);
  // The article bodies wait for the nodes in a temporary file beside the output rather
  // than in memory (a large dictionary's bodies are most of its index). Where none can
  // be made they stay in memory, and writing the output will say what is wrong there.
  const size_t slash = opt_.output.rfind('/');
  writer_.spillBodiesTo(slash == std::string::npos ? "."
                        : slash == 0               ? "/"
                                                   : opt_.output.substr(0, slash));
  for (const std::string& in : opt_.inputs) {
    file_ = in;
    stage_ = "reading " + baseName(in);
    sources_.push_back(SourceStats{{}, in, 0, 0});
    sourcePairs_.clear();
    const Format f = opt_.format == Format::automatic ? detectFormat(in) : opt_.format;
    SourceMeta meta;
    try {
      meta = readInput(f, in);
    } catch (const std::bad_alloc&) {
      throw InputError(in, "", "too large to read into the memory there is");
    }
    if (meta.repairedBytes) {
      warn(in + ": " + std::to_string(meta.repairedBytes) +
           " bytes were not UTF-8; read as windows-1252");
    }
    sources_.back().meta = std::move(meta);
    ++source_;
  }
  sourcePairs_ = {};
  if (keys_ == 0) {
    std::string names;
    for (const std::string& in : opt_.inputs) names += (names.empty() ? "" : ", ") + in;
    warn(names + ": no headword" + (skipped_ ? " that can be a key" : std::string()) +
         "; no index written");
    Summary s;
    s.skippedKeys = skipped_;
    s.written = false;
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s;
  }
  if (opt_.fulltext) addFulltext();
  addMetadata();

  stage_ = "writing";
  progress(0, 1);
  // Also the files the inputs led to (a dictionary's data, a StarDict .syn).
  refuseInputAsOutput(opt_.output, opt_.inputs);
  stopIfCancelled();
  std::string error;
  if (!writer_.writeFile(opt_.output, &error)) throw std::runtime_error(error);
  dropFromPageCache(opt_.output);
  refuseInputAsOutput(resources_.target(), opt_.inputs);
  if (resources_.count()) {
    resources_.commit();
  } else {
    // An older build of the dictionary had resources; the new one has none.
    ::unlink(resources_.target().c_str());
  }
  progress(1, 1);

  Summary s;
  s.keys = keys_;
  s.articles = bodySource_.size();
  s.fulltextWords = fulltextWords_;
  s.skippedKeys = skipped_;
  struct stat st;
  if (::stat(opt_.output.c_str(), &st) == 0) s.bytes = static_cast<uint64_t>(st.st_size);
  s.resources = resources_.count();
  if (s.resources && ::stat(resources_.target().c_str(), &st) == 0)
    s.resourceBytes = static_cast<uint64_t>(st.st_size);
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return s;
}

}  // namespace

std::string languageFileFor(const std::string& encoding) {
  const std::string e = asciiLower(encoding);
  if (e == "utf-8" || e == "utf8") return "utf8.lang";
  if (e == "windows-1251" || e == "cp1251") return "russian-1251.lang";
  return "english.lang";
}

Summary compile(const Options& options, const Reporter& reporter) {
  forgetFilesRead();
  Compiler c(options, reporter);
  return c.run();
}

}  // namespace idxc
