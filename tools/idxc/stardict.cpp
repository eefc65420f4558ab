// StarDict dictionaries: NAME.ifo (a first line "StarDict's dict ifo file", then
// name=value lines), NAME.idx (or .idx.gz: entries of a UTF-8 headword, a 0 byte, the
// article's offset in NAME.dict as a 32- or 64-bit big-endian number as the .ifo's
// idxoffsetbits says, and its 32-bit big-endian size), optional NAME.syn (a synonym, a
// 0 byte, the 32-bit big-endian number of an .idx entry), and NAME.dict or
// NAME.dict.dz with the articles.
//
// An article is a sequence of fields, each a type letter and data: a lower-case type
// is text ending in a 0 byte, an upper-case type a 32-bit big-endian size and that
// many bytes. With sametypesequence the type letters are left out of the articles and
// the last field runs to the article's end without terminator or size.
#include <map>
#include <optional>
#include <utility>

#include "tools/idxc/files.h"
#include "tools/idxc/references.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"

namespace idxc {
namespace {

constexpr std::string_view kIfoMagic = "StarDict's dict ifo file";

uint64_t be(std::string_view s, size_t pos, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s[pos + i]);
  return v;
}

// HTML of one field; empty for fields that carry no text (sounds, pictures).
void appendField(std::string& out, char type, std::string_view data) {
  switch (type) {
    case 'h':  // HTML
      out += linkBwords(data);
      break;
    case 'g':  // Pango markup: HTML-like tags, line breaks as text
    case 'x':  // XDXF: tags kept, the browser shows their text
      for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\n') {
          out += "<br>";
        } else if (data[i] != '\r') {
          out += data[i];
        }
      }
      break;
    case 't':  // phonetic transcription
      out += "[";
      out += plainToHtml(data);
      out += "]";
      break;
    case 'm':
    case 'l':
    case 'y':
    case 'k':
    case 'w':
    case 'n':
      out += plainToHtml(data);
      break;
    default:  // resources, sounds, pictures, reserved types
      break;
  }
}

struct Entry {
  uint64_t offset;
  uint64_t size;
  std::vector<std::string> headwords;
};

// What the .ifo says, checked.
struct Ifo {
  std::string path;
  std::map<std::string, std::string> info;
  uint64_t wordCount = 0;
  uint64_t offsetBits = 32;
  std::optional<uint64_t> idxFileSize;
  std::optional<uint64_t> synCount;
  std::string sameTypes;

  std::string text(const char* name) const {
    auto it = info.find(name);
    return it == info.end() ? std::string() : it->second;
  }
};

// The name=value lines after the first line, which must be the magic text.
std::map<std::string, std::string> readIfoLines(const std::string& ifoPath) {
  const std::string ifo = readFileBytes(ifoPath);
  std::map<std::string, std::string> info;
  LineReader lines(ifo);
  std::string_view l;
  while (lines.next(&l)) {
    if (lines.number() == 1) {
      if (startsWith(l, "\xEF\xBB\xBF")) l.remove_prefix(3);
      if (l != kIfoMagic) {
        throw InputError(ifoPath, lineAt(1),
                         "not a StarDict .ifo file (expected \"" + std::string(kIfoMagic) + "\")");
      }
      continue;
    }
    if (l.empty()) continue;
    const size_t eq = l.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      throw InputError(ifoPath, lineAt(lines.number()), "expected name=value");
    }
    info[std::string(l.substr(0, eq))] = std::string(l.substr(eq + 1));
  }
  if (lines.number() == 0) throw InputError(ifoPath, "", "empty file");
  return info;
}

Ifo readIfo(const std::string& ifoPath) {
  Ifo ifo;
  ifo.path = ifoPath;
  ifo.info = readIfoLines(ifoPath);
  auto number = [&](const char* name, bool required) -> std::optional<uint64_t> {
    auto it = ifo.info.find(name);
    if (it == ifo.info.end()) {
      if (required) throw InputError(ifoPath, "", std::string("no ") + name + "= line");
      return std::nullopt;
    }
    const std::string& s = it->second;
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) {
      throw InputError(ifoPath, "", std::string(name) + " is not a number: \"" + s + "\"");
    }
    return std::stoull(s);
  };
  const std::string version = ifo.text("version");
  if (version != "2.4.2" && version != "3.0.0") {
    throw InputError(ifoPath, "", "unsupported version \"" + version + "\"");
  }
  ifo.wordCount = *number("wordcount", true);
  ifo.idxFileSize = number("idxfilesize", false);
  ifo.offsetBits = number("idxoffsetbits", false).value_or(32);
  ifo.synCount = number("synwordcount", false);
  if (ifo.offsetBits != 32 && ifo.offsetBits != 64) {
    throw InputError(ifoPath, "",
                     "idxoffsetbits must be 32 or 64, not " + std::to_string(ifo.offsetBits));
  }
  ifo.sameTypes = ifo.text("sametypesequence");
  return ifo;
}

SourceMeta metaOf(const Ifo& ifo) {
  SourceMeta meta;
  meta.format = "stardict";
  meta.name = collapseSpaces(ifo.text("bookname"));
  // The description may use <br> for line breaks.
  std::string d = ifo.text("description");
  for (size_t p; (p = d.find("<br>")) != std::string::npos;) d.replace(p, 4, "\n");
  meta.description = collapseSpaces(d);
  meta.info = d;
  meta.url = ifo.text("website");
  return meta;
}

// The articles of the .idx, each with its headwords; entryOf maps the number of an
// .idx entry to its article.
struct Articles {
  std::vector<Entry> entries;
  std::vector<size_t> entryOf;
};

Articles readIdx(const Ifo& ifo, const std::string& idxPath, const std::string& idx,
                 const std::string& dictPath, size_t dictSize) {
  if (ifo.idxFileSize && idx.size() != *ifo.idxFileSize) {
    throw InputError(idxPath, "",
                     "holds " + std::to_string(idx.size()) + " bytes, the .ifo says " +
                         std::to_string(*ifo.idxFileSize));
  }
  Articles out;
  std::map<std::pair<uint64_t, uint64_t>, size_t> byPlace;
  const size_t numBytes = ifo.offsetBits / 8;
  for (size_t pos = 0; pos < idx.size();) {
    const size_t nul = idx.find('\0', pos);
    if (nul == std::string::npos) {
      throw InputError(idxPath, offsetAt(pos), "headword without its terminating 0 byte");
    }
    if (idx.size() - nul - 1 < numBytes + 4) {
      throw InputError(idxPath, offsetAt(pos), "entry cut short");
    }
    const uint64_t off = be(idx, nul + 1, numBytes);
    const uint64_t size = be(idx, nul + 1 + numBytes, 4);
    if (off > dictSize || size > dictSize - off) {
      throw InputError(idxPath, offsetAt(pos),
                       "article at offset " + std::to_string(off) + ", " + std::to_string(size) +
                           " bytes, passes the end of " + dictPath + " (" +
                           std::to_string(dictSize) + " bytes)");
    }
    auto [it, fresh] = byPlace.try_emplace({off, size}, out.entries.size());
    if (fresh) out.entries.push_back(Entry{off, size, {}});
    out.entries[it->second].headwords.push_back(repairUtf8(idx.substr(pos, nul - pos)));
    out.entryOf.push_back(it->second);
    pos = nul + 1 + numBytes + 4;
  }
  if (out.entryOf.size() != ifo.wordCount) {
    throw InputError(idxPath, "",
                     "holds " + std::to_string(out.entryOf.size()) +
                         " entries, the .ifo says wordcount=" + std::to_string(ifo.wordCount));
  }
  return out;
}

// Adds the synonyms of the .syn, when there is one, to the headwords of their articles.
void readSyn(const Ifo& ifo, const std::string& synPath, Articles& articles) {
  if (!fileExists(synPath)) return;
  const std::string syn = readFileBytes(synPath);
  size_t count = 0;
  for (size_t pos = 0; pos < syn.size(); ++count) {
    const size_t nul = syn.find('\0', pos);
    if (nul == std::string::npos) {
      throw InputError(synPath, offsetAt(pos), "synonym without its terminating 0 byte");
    }
    if (syn.size() - nul - 1 < 4) throw InputError(synPath, offsetAt(pos), "entry cut short");
    const uint64_t n = be(syn, nul + 1, 4);
    if (n >= articles.entryOf.size()) {
      throw InputError(synPath, offsetAt(pos),
                       "refers to entry " + std::to_string(n) + " of " +
                           std::to_string(articles.entryOf.size()));
    }
    articles.entries[articles.entryOf[n]].headwords.push_back(
        repairUtf8(syn.substr(pos, nul - pos)));
    pos = nul + 5;
  }
  if (ifo.synCount && count != *ifo.synCount) {
    throw InputError(synPath, "",
                     "holds " + std::to_string(count) +
                         " synonyms, the .ifo says synwordcount=" + std::to_string(*ifo.synCount));
  }
}

// The HTML of one article's fields into html; *repaired counts the stray bytes read
// as windows-1252.
void articleHtml(std::string_view a, const std::string& sameTypes, const std::string& dictPath,
                 uint64_t offset, std::string& html, size_t* repaired) {
  html.clear();
  auto cut = [&](const char* why) { throw InputError(dictPath, offsetAt(offset), why); };
  size_t field = 0;
  while (!a.empty()) {
    char type;
    if (!sameTypes.empty()) {
      if (field >= sameTypes.size()) break;
      type = sameTypes[field];
    } else {
      type = a[0];
      a.remove_prefix(1);
    }
    const bool last = !sameTypes.empty() && field + 1 == sameTypes.size();
    std::string_view data;
    if (type >= 'A' && type <= 'Z') {
      if (last) {
        data = a;
        a = {};
      } else {
        if (a.size() < 4) cut("field size cut short");
        const uint64_t n = be(a, 0, 4);
        if (n > a.size() - 4) cut("field passes the end of the article");
        data = a.substr(4, n);
        a.remove_prefix(4 + n);
      }
    } else {
      const size_t nul = last ? std::string_view::npos : a.find('\0');
      if (nul == std::string_view::npos) {
        // The last field of an article may lack its 0 byte.
        data = a;
        a = {};
      } else {
        data = a.substr(0, nul);
        a.remove_prefix(nul + 1);
      }
    }
    if (!html.empty() && !data.empty() && type != 'W' && type != 'P' && type != 'r') {
      html += "<br>";
    }
    size_t bad = 0;
    appendField(html, type, repairUtf8(data, &bad));
    *repaired += bad;
    ++field;
  }
}

}  // namespace

SourceMeta readStarDict(const std::string& path, ArticleSink& sink, const ReadOptions& opt) {
  std::string base = path;
  for (const char* s : {".ifo", ".idx", ".idx.gz", ".dict.dz", ".dict", ".syn"}) {
    if (endsWith(base, s)) {
      base.resize(base.size() - std::string_view(s).size());
      break;
    }
  }
  const Ifo ifo = readIfo(base + ".ifo");

  const std::string idxPath = firstExisting(base, {".idx", ".idx.gz"});
  if (idxPath.empty()) throw InputError(base + ".idx", "", "no such file (nor .idx.gz)");
  const std::string dictPath = firstExisting(base, {".dict.dz", ".dict"});
  if (dictPath.empty()) throw InputError(base + ".dict", "", "no such file (nor .dict.dz)");
  const std::string idx = readInputFile(idxPath, opt);
  const std::string dict = readInputFile(dictPath, opt);

  SourceMeta meta = metaOf(ifo);
  Articles articles = readIdx(ifo, idxPath, idx, dictPath, dict.size());
  readSyn(ifo, base + ".syn", articles);

  std::string html;
  const size_t total = articles.entries.size();
  for (size_t i = 0; i < total; ++i) {
    const Entry& e = articles.entries[i];
    articleHtml(std::string_view(dict.data() + e.offset, e.size), ifo.sameTypes, dictPath, e.offset,
                html, &meta.repairedBytes);
    sink.article(e.headwords, html);
    if ((i & 1023) == 0) sink.progress(i, total);
  }
  sink.progress(total, total);
  // The files the articles name lie in res/ beside the .ifo.
  const size_t slash = base.find_last_of('/');
  readResourceFolder(
      (slash == std::string::npos ? std::string(".") : base.substr(0, slash)) + "/res", sink);
  return meta;
}

}  // namespace idxc
