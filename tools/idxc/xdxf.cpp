// XDXF dictionaries: one XML document, <xdxf lang_from=".." format="visual|logical">,
// read as a stream so that a large file never sits in memory whole.
//
// The visual format keeps the layout in the text (line breaks mean line breaks):
//   <full_name>, <description>, <abbreviations><abr_def><k>..</k><v>..</v></abr_def>,
//   then articles <ar><k>key</k> text with <tr> <kref> <abr> <ex> <co> <c c=".."> ...</ar>.
// The logical format puts the header in <meta_info> (<title>, <full_title>,
// <description>, <abbreviations><abbr_def><abbr_k>..</abbr_k><abbr_v>..</abbr_v>) and
// the articles in <lexicon>; an article's meanings are <def> blocks, nested, and
// whitespace is only a separator.
//
// A key <k> may hold optional parts <opt> (the key is filed with and without them)
// and parts <nu> that are shown but not part of it. Entity declarations are refused:
// a document cannot make its text grow past its own size.
#include <expat.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/files.h"
#include "tools/idxc/files.h"
#include "tools/idxc/references.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"

namespace idxc {
namespace {

constexpr size_t kChunk = size_t{1} << 18;
// One article of more than this is not a dictionary article but damage.
constexpr size_t kMaxArticle = size_t{64} << 20;
// The header texts (name, description, abbreviations) together.
constexpr size_t kMaxHeader = size_t{16} << 20;

// The bytes of a file in chunks, inflated on the way when its name ends in .gz or .dz
// (one or more gzip members), within inflateBound of its size.
class ChunkReader {
 public:
  ChunkReader(const std::string& path, const ReadOptions& opt) : path_(path) {
    bool notRegular = false;
    fd_ = platform::openRegularFile(path.c_str(), &notRegular);
    if (fd_ < 0) {
      throw InputError(path, "", notRegular ? "not a regular file" : std::strerror(errno));
    }
    struct stat st;
    if (::fstat(fd_, &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
    const std::string lower = asciiLower(path);
    gz_ = endsWith(lower, ".gz") || endsWith(lower, ".dz");
    in_.reset(new char[kChunk]);
    if (gz_) {
      limit_ = inflateBound(size_, opt);
      out_.reset(new char[kChunk]);
      if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) throw InputError(path, "", "zlib failed");
    }
  }
  ~ChunkReader() {
    if (gz_) inflateEnd(&z_);
    if (fd_ >= 0) ::close(fd_);
  }
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // The next bytes; false at the end of the input.
  bool next(std::string_view* chunk) { return gz_ ? inflated(chunk) : raw(chunk); }
  // Bytes of the file read so far, and its size.
  uint64_t consumed() const { return consumed_; }
  uint64_t size() const { return size_; }

 private:
  size_t fill() {
    for (;;) {
      const ssize_t n = ::read(fd_, in_.get(), kChunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw InputError(path_, "", std::strerror(errno));
      consumed_ += static_cast<uint64_t>(n);
      return static_cast<size_t>(n);
    }
  }

  bool raw(std::string_view* chunk) {
    const size_t n = fill();
    *chunk = std::string_view(in_.get(), n);
    return n > 0;
  }

  bool inflated(std::string_view* chunk) {
    for (;;) {
      if (z_.avail_in == 0 && !eof_) {
        const size_t n = fill();
        eof_ = n == 0;
        z_.next_in = reinterpret_cast<Bytef*>(in_.get());
        z_.avail_in = static_cast<uInt>(n);
      }
      if (betweenMembers_) {
        // Padding after the last member is not another member.
        while (z_.avail_in > 0 && *z_.next_in == 0) {
          ++z_.next_in;
          --z_.avail_in;
        }
        if (z_.avail_in == 0) {
          if (eof_) return false;
          continue;
        }
        inflateReset(&z_);
        betweenMembers_ = false;
      }
      z_.next_out = reinterpret_cast<Bytef*>(out_.get());
      z_.avail_out = static_cast<uInt>(kChunk);
      const int rc = inflate(&z_, Z_NO_FLUSH);
      const size_t got = kChunk - z_.avail_out;
      const uint64_t at = consumed_ - z_.avail_in;
      if (rc == Z_STREAM_END) {
        betweenMembers_ = true;
      } else if (rc == Z_BUF_ERROR && eof_ && z_.avail_in == 0) {
        throw InputError(path_, offsetAt(at), "compressed data cut short");
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        throw InputError(path_, offsetAt(at),
                         std::string("damaged compressed data") +
                             (z_.msg ? std::string(" (") + z_.msg + ")" : ""));
      }
      produced_ += got;
      if (produced_ > limit_) {
        throw InputError(path_, offsetAt(at),
                         "decompresses to more than " + std::to_string(limit_ >> 20) + " MiB (" +
                             std::to_string(size_) +
                             " bytes compressed), more than a dictionary of its size holds "
                             "and than the memory there is allows; stopped there "
                             "(--max-expansion sets how far a file may grow)");
      }
      if (got > 0) {
        *chunk = std::string_view(out_.get(), got);
        return true;
      }
      if (eof_ && z_.avail_in == 0 && !betweenMembers_) {
        throw InputError(path_, offsetAt(at), "compressed data cut short");
      }
    }
  }

  std::string path_;
  int fd_ = -1;
  bool gz_ = false;
  bool eof_ = false;
  bool betweenMembers_ = false;
  uint64_t size_ = 0;
  uint64_t consumed_ = 0;
  uint64_t produced_ = 0;
  uint64_t limit_ = 0;
  z_stream z_{};
  std::unique_ptr<char[]> in_, out_;
};

// The keys of one <k>: its parts in order, optional parts in and out (every
// combination of up to four of them, beyond that all in and all out).
struct KeyParts {
  struct Part {
    std::string text;
    bool optional;
  };
  std::vector<Part> parts;

  void add(std::string_view s, bool optional) {
    if (parts.empty() || parts.back().optional != optional) parts.push_back({"", optional});
    parts.back().text += s;
  }
  std::vector<std::string> keys() const {
    size_t optionals = 0;
    for (const Part& p : parts) optionals += p.optional ? 1 : 0;
    std::vector<uint32_t> masks;
    if (optionals <= 4) {
      for (uint32_t m = (1u << optionals); m-- > 0;) masks.push_back(m);
    } else {
      masks = {~0u, 0u};
    }
    std::vector<std::string> out;
    for (uint32_t m : masks) {
      std::string k;
      size_t o = 0;
      for (const Part& p : parts) {
        if (!p.optional) {
          k += p.text;
        } else if (m & (1u << std::min<size_t>(o++, 31))) {
          k += p.text;
        }
      }
      k = collapseSpaces(k);
      if (!k.empty() && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    }
    return out;
  }
};

// A colour name or #rgb from an attribute, nothing else.
std::string colorValue(const char* v) {
  std::string out;
  for (const char* p = v; *p && out.size() < 32; ++p) {
    const char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#') {
      out += c;
    }
  }
  return out.empty() ? "green" : out;
}

const char* attribute(const XML_Char** atts, const char* name) {
  for (; atts && atts[0]; atts += 2) {
    if (std::strcmp(atts[0], name) == 0) return atts[1];
  }
  return nullptr;
}

// Characters of the entities HTML has and an XDXF file may use without declaring
// them (its DTD is never read).
const char* htmlEntity(std::string_view name) {
  static const std::map<std::string_view, const char*> entities = {
      {"nbsp", "\xC2\xA0"},       {"mdash", "\xE2\x80\x94"}, {"ndash", "\xE2\x80\x93"},
      {"hellip", "\xE2\x80\xA6"}, {"laquo", "\xC2\xAB"},     {"raquo", "\xC2\xBB"},
      {"copy", "\xC2\xA9"},       {"reg", "\xC2\xAE"},       {"deg", "\xC2\xB0"},
      {"middot", "\xC2\xB7"},     {"shy", "\xC2\xAD"},       {"times", "\xC3\x97"},
  };
  auto it = entities.find(name);
  return it == entities.end() ? nullptr : it->second;
}

// Single-byte encodings that expat does not know, through iconv.
int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  try {
    toUtf8("a", name);
  } catch (const std::exception&) {
    return XML_STATUS_ERROR;
  }
  for (int b = 0; b < 256; ++b) {
    info->map[b] = -1;
    try {
      const std::string u = toUtf8(std::string(1, static_cast<char>(b)), name);
      char32_t cp;
      size_t len;
      // A byte the encoding reads as nothing, or as part of a longer sequence, has no
      // character of its own.
      if (!u.empty() && decodeUtf8(u, 0, &cp, &len) && len == u.size())
        info->map[b] = static_cast<int>(cp);
    } catch (const std::exception&) {
    }
    // XML's own characters must be those of ASCII.
    if (b < 0x80 && info->map[b] != b) return XML_STATUS_ERROR;
  }
  return XML_STATUS_OK;
}

enum class Kind {
  other,    // markup of no meaning here: its text is kept
  closing,  // closed by the HTML in Element::close
  meaning,  // <def>
  root,
  article,
  key,
  optional,   // <opt> in a key
  unused,     // <nu> in a key
  reference,  // <kref>
  abbreviation,
  headerText,  // <full_name>, <title>, <full_title>, <description>, <dict_src_url>
  abbrDef,     // <abr_def>, <abbr_def>
  abbrKey,     // <k> or <abbr_k> in one
  abbrValue,   // <v> or <abbr_v> in one
};

struct Element {
  Kind kind;
  std::string close;  // HTML that closes it
  size_t start = 0;   // where its HTML began (references, abbreviations)
};

class Reader {
 public:
  Reader(const std::string& path, ArticleSink& sink) : path_(path), sink_(sink) {
    meta_.format = "xdxf";
  }

  SourceMeta run(ChunkReader& in) {
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
        XML_ParserCreate(nullptr), XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    p_ = parser.get();
    XML_SetUserData(p_, this);
    XML_SetElementHandler(p_, &Reader::onStart, &Reader::onEnd);
    XML_SetCharacterDataHandler(p_, &Reader::onText);
    XML_SetEntityDeclHandler(p_, &Reader::onEntityDecl);
    XML_SetSkippedEntityHandler(p_, &Reader::onSkippedEntity);
    XML_SetUnknownEncodingHandler(p_, &unknownEncoding, nullptr);
    XML_SetParamEntityParsing(p_, XML_PARAM_ENTITY_PARSING_NEVER);

    std::string_view chunk;
    bool more = in.next(&chunk);
    if (!more) throw InputError(path_, "", "empty file");
    bool first = true;
    do {
      if (!first) {
        more = in.next(&chunk);
        if (!more) chunk = {};
      }
      first = false;
      if (XML_Parse(p_, chunk.data(), static_cast<int>(chunk.size()), !more) != XML_STATUS_OK) {
        fail();
      }
      sink_.progress(in.consumed(), in.size());
    } while (more);
    sink_.progress(in.size(), in.size());
    meta_.description = collapseSpaces(description_);
    meta_.info = trimmed(description_);
    return std::move(meta_);
  }

 private:
  static std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") + 1 - a);
  }

  size_t line() const { return static_cast<size_t>(XML_GetCurrentLineNumber(p_)); }

  // Stops the parser with a message of ours; run throws it.
  void stop(const std::string& why) {
    if (error_) return;
    error_ = InputError(path_, lineAt(line()), why);
    XML_StopParser(p_, XML_FALSE);
  }

  [[noreturn]] void fail() {
    if (error_) throw *error_;
    const XML_Error code = XML_GetErrorCode(p_);
    std::string why = XML_ErrorString(code);
    if (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
        code == XML_ERROR_UNCLOSED_CDATA_SECTION) {
      why += " (the file is cut short)";
    } else if (code == XML_ERROR_NO_MEMORY) {
      why = "too large to read into the memory there is";
    }
    throw InputError(path_, lineAt(static_cast<size_t>(XML_GetErrorLineNumber(p_))),
                     "malformed XML: " + why);
  }

  bool inArticle() const { return article_; }

  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** atts) {
    static_cast<Reader*>(self)->start(name, atts);
  }
  static void XMLCALL onEnd(void* self, const XML_Char*) { static_cast<Reader*>(self)->end(); }
  static void XMLCALL onText(void* self, const XML_Char* s, int len) {
    static_cast<Reader*>(self)->text(std::string_view(s, static_cast<size_t>(len)));
  }
  static void XMLCALL onEntityDecl(void* self, const XML_Char* name, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {
    static_cast<Reader*>(self)->stop(std::string("declares the entity \"") + name +
                                     "\"; entity declarations are refused");
  }
  static void XMLCALL onSkippedEntity(void* self, const XML_Char* name, int parameter) {
    auto* r = static_cast<Reader*>(self);
    if (parameter) return;
    if (const char* c = htmlEntity(name)) {
      r->text(c);
    } else if (!r->warnedEntity_) {
      r->warnedEntity_ = true;
      r->sink_.warning(r->path_ + ": " + lineAt(r->line()) + ": unknown entity &" + name +
                       "; left out (and any other unknown one)");
    }
  }

  void open(Kind kind, std::string html = {}, std::string close = {}) {
    html_ += html;
    stack_.push_back(Element{kind, std::move(close), html_.size()});
  }

  void start(std::string_view name, const XML_Char** atts) {
    if (error_) return;
    if (!sawRoot_) {
      sawRoot_ = true;
      if (name != "xdxf") {
        stop("not an XDXF file: the document element is <" + std::string(name) + ">, not <xdxf>");
        return;
      }
      const char* format = attribute(atts, "format");
      logical_ = format && std::string_view(format) == "logical";
      if (const char* lang = attribute(atts, "lang_from")) meta_.language = languageCode(lang);
      stack_.push_back(Element{Kind::root, {}, 0});
      return;
    }
    if (!inArticle()) {
      startOutside(name);
      return;
    }
    startInArticle(name, atts);
  }

  void startOutside(std::string_view name) {
    const Kind parent = stack_.back().kind;
    if (name == "ar") {
      article_ = true;
      html_.clear();
      headwords_.clear();
      keyEnd_ = std::string::npos;
      articleLine_ = line();
      atBlockStart_ = true;
      open(Kind::article);
    } else if (parent == Kind::abbrDef && (name == "k" || name == "abbr_k")) {
      abbrKeys_.emplace_back();
      open(Kind::abbrKey);
    } else if (parent == Kind::abbrDef && (name == "v" || name == "abbr_v")) {
      abbrValue_.clear();
      open(Kind::abbrValue);
    } else if (name == "abr_def" || name == "abbr_def") {
      abbrKeys_.clear();
      abbrValue_.clear();
      open(Kind::abbrDef);
    } else if (name == "full_name" || name == "full_title" || name == "title" ||
               name == "description" || name == "dict_src_url") {
      headerText_.clear();
      headerName_ = std::string(name);
      open(Kind::headerText);
    } else {
      open(Kind::other);
    }
  }

  void startInArticle(std::string_view name, const XML_Char** atts) {
    const bool inKey = keyDepth_ > 0;
    // A space between words of the logical format goes before the markup that follows.
    if (pendingSpace_ && !atBlockStart_ && name != "def" && name != "k" && name != "br") {
      html_ += ' ';
    }
    pendingSpace_ = false;
    if (name == "k" && !inKey) {
      ++keyDepth_;
      key_ = KeyParts();
      // Keys in a row are one list.
      if (keyEnd_ == html_.size() && !html_.empty()) {
        html_ += ", ";
      } else {
        block();
      }
      open(Kind::key, "<b class=\"k\">", "</b>");
    } else if (name == "opt" && inKey) {
      ++optDepth_;
      open(Kind::optional);
    } else if (name == "nu" && inKey) {
      ++unusedDepth_;
      open(Kind::unused);
    } else if (name == "kref") {
      captures_.emplace_back();
      open(Kind::reference);
    } else if (name == "abr" || name == "abbr") {
      captures_.emplace_back();
      open(Kind::abbreviation);
    } else if (name == "b" || name == "i" || name == "u" || name == "sup" || name == "sub") {
      const std::string tag(name);
      open(Kind::closing, "<" + tag + ">", "</" + tag + ">");
    } else if (name == "c") {
      const char* c = attribute(atts, "c");
      open(Kind::closing, "<span style=\"color:" + colorValue(c ? c : "") + "\">", "</span>");
    } else if (name == "tr") {
      open(Kind::closing, "<span class=\"tr\">[", "]</span>");
    } else if (name == "ex") {
      open(Kind::closing, "<span class=\"ex\">", "</span>");
    } else if (name == "ex_tran") {
      open(Kind::closing, " \xE2\x80\x94 <span class=\"ex_tran\">", "</span>");
    } else if (name == "co") {
      open(Kind::closing, "<span class=\"com\">", "</span>");
    } else if (name == "dtrn" || name == "gr" || name == "etm" || name == "categ") {
      open(Kind::closing, "<span class=\"" + std::string(name) + "\">", "</span>");
    } else if (name == "def") {
      ++defDepth_;
      // Meanings inside meanings stand in from their parent's edge.
      open(Kind::meaning,
           defDepth_ > 1 || !logical_ ? "<div class=\"def\" style=\"margin-left:1em\">"
                                      : "<div class=\"def\">",
           "</div>");
      atBlockStart_ = true;
      pendingSpace_ = false;
    } else if (name == "br") {
      html_ += "<br>";
      atBlockStart_ = true;
      open(Kind::other);
    } else if (name == "iref") {
      const char* href = attribute(atts, "href");
      if (href && (startsWith(href, "http://") || startsWith(href, "https://"))) {
        std::string a = "<a href=\"";
        appendEscaped(a, href);
        a += "\">";
        open(Kind::closing, a, "</a>");
      } else {
        open(Kind::other);
      }
    } else {
      open(Kind::other);
    }
  }

  // In the logical format a key after other text starts a line of its own.
  void block() {
    if (logical_ && !html_.empty() && !endsWith(html_, "</div>")) {
      html_ += "<br>";
    }
  }

  void end() {
    if (error_ || stack_.empty()) return;
    Element e = std::move(stack_.back());
    stack_.pop_back();
    switch (e.kind) {
      case Kind::closing:
        html_ += e.close;
        break;
      case Kind::meaning:
        --defDepth_;
        html_ += e.close;
        atBlockStart_ = true;
        pendingSpace_ = false;
        break;
      case Kind::key:
        endKey(e);
        break;
      case Kind::optional:
        --optDepth_;
        break;
      case Kind::unused:
        --unusedDepth_;
        break;
      case Kind::reference:
        endReference(e);
        break;
      case Kind::abbreviation:
        endAbbreviation(e);
        break;
      case Kind::article:
        endArticle();
        break;
      case Kind::headerText:
        endHeaderText();
        break;
      case Kind::abbrDef:
        if (!abbrValue_.empty()) {
          const std::string full = collapseSpaces(abbrValue_);
          for (const std::string& k : abbrKeys_) {
            const std::string key = collapseSpaces(k);
            if (!key.empty()) abbreviations_[key] = full;
          }
        }
        break;
      case Kind::root:
      case Kind::other:
      case Kind::abbrKey:
      case Kind::abbrValue:
        break;
    }
  }

  void endKey(const Element& e) {
    --keyDepth_;
    html_ += e.close;
    keyEnd_ = html_.size();
    std::vector<std::string> keys = key_.keys();
    if (keys.empty()) {
      stop("a key <k> with nothing in it");
      return;
    }
    for (std::string& k : keys) {
      if (std::find(headwords_.begin(), headwords_.end(), k) == headwords_.end()) {
        headwords_.push_back(std::move(k));
      }
    }
  }

  void endReference(const Element& e) {
    const std::string key = collapseSpaces(captures_.back());
    captures_.pop_back();
    if (key.empty()) return;
    const std::string inner = html_.substr(e.start);
    html_.resize(e.start);
    html_ += "<a class=\"ref\" href=\"" + referenceHref(key) + "\">" + inner + "</a>";
  }

  void endAbbreviation(const Element& e) {
    const std::string shortForm = collapseSpaces(captures_.back());
    captures_.pop_back();
    const std::string inner = html_.substr(e.start);
    html_.resize(e.start);
    html_ += "<span class=\"abr\"";
    auto it = abbreviations_.find(shortForm);
    if (it != abbreviations_.end() && !it->second.empty()) {
      html_ += " title=\"";
      appendEscaped(html_, it->second);
      html_ += '"';
    }
    html_ += '>' + inner + "</span>";
  }

  void endArticle() {
    article_ = false;
    if (headwords_.empty()) {
      error_ = InputError(path_, lineAt(articleLine_), "an article <ar> without a key <k>");
      XML_StopParser(p_, XML_FALSE);
      return;
    }
    // Line breaks and spaces at either end lay nothing out.
    size_t lead = 0;
    for (;;) {
      if (lead < html_.size() && (html_[lead] == ' ' || html_[lead] == '\n')) {
        ++lead;
      } else if (html_.compare(lead, 4, "<br>") == 0) {
        lead += 4;
      } else {
        break;
      }
    }
    html_.erase(0, lead);
    for (bool trimmedSome = true; trimmedSome;) {
      trimmedSome = false;
      while (!html_.empty() && (html_.back() == ' ' || html_.back() == '\n')) {
        html_.pop_back();
        trimmedSome = true;
      }
      if (endsWith(html_, "<br>")) {
        html_.resize(html_.size() - 4);
        trimmedSome = true;
      }
    }
    sink_.article(headwords_, html_);
    html_.clear();
  }

  void endHeaderText() {
    if (headerName_ == "description") {
      description_ = headerText_;
    } else if (headerName_ == "dict_src_url") {
      meta_.url = collapseSpaces(headerText_);
    } else if (headerName_ == "title") {
      if (meta_.name.empty()) meta_.name = collapseSpaces(headerText_);
    } else {
      // The full name is the one to show, whatever came before it.
      meta_.name = collapseSpaces(headerText_);
    }
  }

  void text(std::string_view s) {
    if (error_ || stack_.empty()) return;
    if (!inArticle()) {
      const Kind k = stack_.back().kind;
      std::string* to = k == Kind::headerText  ? &headerText_
                        : k == Kind::abbrKey   ? &abbrKeys_.back()
                        : k == Kind::abbrValue ? &abbrValue_
                                               : nullptr;
      if (!to) return;
      headerBytes_ += s.size();
      if (headerBytes_ > kMaxHeader) {
        stop("the header (name, description, abbreviations) is larger than 16 MiB");
        return;
      }
      to->append(s);
      return;
    }
    for (std::string& c : captures_) c.append(s);
    if (keyDepth_ > 0 && unusedDepth_ == 0) key_.add(s, optDepth_ > 0);
    for (char c : s) {
      if (c == '\r') continue;
      const bool space = c == ' ' || c == '\t' || c == '\n';
      if (logical_) {
        if (space) {
          pendingSpace_ = true;
          continue;
        }
        if (pendingSpace_ && !atBlockStart_) html_ += ' ';
        pendingSpace_ = false;
      } else if (c == '\n') {
        html_ += "<br>";
        continue;
      }
      atBlockStart_ = false;
      appendEscaped(html_, std::string_view(&c, 1));
    }
    if (html_.size() > kMaxArticle) {
      error_ = InputError(path_, lineAt(articleLine_), "an article of more than 64 MiB");
      XML_StopParser(p_, XML_FALSE);
    }
  }

  const std::string& path_;
  ArticleSink& sink_;
  XML_Parser p_ = nullptr;
  std::optional<InputError> error_;
  SourceMeta meta_;
  bool sawRoot_ = false;
  bool logical_ = false;
  bool warnedEntity_ = false;

  std::vector<Element> stack_;
  size_t defDepth_ = 0;

  // The article being read.
  bool article_ = false;
  size_t articleLine_ = 0;
  std::string html_;
  std::vector<std::string> headwords_;
  KeyParts key_;
  int keyDepth_ = 0, optDepth_ = 0, unusedDepth_ = 0;
  size_t keyEnd_ = std::string::npos;  // where the last key's HTML ended
  std::vector<std::string> captures_;  // text of the open references and abbreviations
  bool pendingSpace_ = false;
  bool atBlockStart_ = true;

  // The header.
  std::string headerName_, headerText_, description_;
  size_t headerBytes_ = 0;
  std::vector<std::string> abbrKeys_;
  std::string abbrValue_;
  std::map<std::string, std::string> abbreviations_;
};

}  // namespace

SourceMeta readXdxf(const std::string& path, ArticleSink& sink, const ReadOptions& opt) {
  ChunkReader in(path, opt);
  Reader reader(path, sink);
  return reader.run(in);
}

}  // namespace idxc
