// What every input reader hands to the compiler: articles as UTF-8 HTML under their
// headwords, and what the input says about itself.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace idxc {

// Bad input: names the file, where in it (a line, an offset, or nothing), and why.
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& file, const std::string& where, const std::string& cause)
      : std::runtime_error(file + ": " + (where.empty() ? "" : where + ": ") + cause) {}
};

inline std::string lineAt(size_t line) { return "line " + std::to_string(line); }
inline std::string offsetAt(uint64_t offset) { return "offset " + std::to_string(offset); }

// What an input says about itself; every text is UTF-8 plain text, empty when unknown.
struct SourceMeta {
  std::string format;       // "dictd", "stardict", "dsl", "tab", "mdict", "xdxf"
  std::string name;         // the dictionary's title
  std::string description;  // a paragraph about it
  std::string info;         // its long notes (licence, history), line breaks kept
  std::string url;
  std::string language;      // of the headwords: an ISO 639-1 code
  size_t repairedBytes = 0;  // stray legacy bytes read as windows-1252
};

class ArticleSink {
 public:
  virtual ~ArticleSink() = default;
  // One article, UTF-8 HTML, filed under each of its headwords (UTF-8, in order).
  virtual void article(const std::vector<std::string>& headwords, std::string_view html) = 0;
  // A file the articles name (a picture, a sound, a style sheet), by its name relative
  // to the dictionary ("img/cat.png", forward slashes, never absolute, never "..").
  // The compiler keeps it in the dictionary's resources beside the index.
  virtual void resource(const std::string& name, std::string_view bytes) {
    (void)name;
    (void)bytes;
  }
  // Input that was read in a way its author may not have meant: one line of text that
  // names the file and the place.
  virtual void warning(const std::string& text) { (void)text; }
  // How far the reader has got, in units of its own choice.
  virtual void progress(uint64_t done, uint64_t total) {
    (void)done;
    (void)total;
  }
};

struct ReadOptions {
  // Encoding of inputs that do not declare their own; empty: UTF-8.
  std::string inputEncoding;
  // A compressed input may inflate to this many times its size (and never past the
  // memory there is, nor below kMinInflateBound); 0: only those two bounds.
  uint64_t maxExpansion = 64;
};

// However small a compressed file, it may inflate this far.
inline constexpr uint64_t kMinInflateBound = uint64_t{64} << 20;

enum class Format { automatic, dictd, stardict, dsl, tab, mdict, xdxf };

// The input's format from its name and first bytes; throws InputError when the file
// cannot be read.
Format detectFormat(const std::string& path);
const char* formatName(Format f);
// Format from its command-line name; false when unknown.
bool parseFormat(std::string_view name, Format* f);

SourceMeta readDictd(const std::string& path, ArticleSink& sink, const ReadOptions& opt);
SourceMeta readStarDict(const std::string& path, ArticleSink& sink, const ReadOptions& opt);
SourceMeta readDsl(const std::string& path, ArticleSink& sink, const ReadOptions& opt);
SourceMeta readTabText(const std::string& path, ArticleSink& sink, const ReadOptions& opt);
// An .mdx with its .mdd files beside it (resources).
SourceMeta readMdict(const std::string& path, ArticleSink& sink, const ReadOptions& opt);
SourceMeta readXdxf(const std::string& path, ArticleSink& sink, const ReadOptions& opt);

}  // namespace idxc
