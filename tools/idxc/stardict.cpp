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
#include <utility>

#include "tools/idxc/files.h"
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
      out.append(data);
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

}  // namespace

SourceMeta readStarDict(const std::string& path, ArticleSink& sink, const ReadOptions&) {
  std::string base = path;
  for (const char* s : {".ifo", ".idx", ".idx.gz", ".dict.dz", ".dict", ".syn"}) {
    if (endsWith(base, s)) {
      base.resize(base.size() - std::string_view(s).size());
      break;
    }
  }
  const std::string ifoPath = base + ".ifo";
  const std::string ifo = readFileBytes(ifoPath);

  std::map<std::string, std::string> info;
  size_t line = 0;
  for (size_t pos = 0; pos < ifo.size();) {
    ++line;
    size_t end = ifo.find('\n', pos);
    if (end == std::string::npos) end = ifo.size();
    std::string_view l(ifo.data() + pos, end - pos);
    pos = end + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (line == 1) {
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
      throw InputError(ifoPath, lineAt(line), "expected name=value");
    }
    info[std::string(l.substr(0, eq))] = std::string(l.substr(eq + 1));
  }
  if (line == 0) throw InputError(ifoPath, "", "empty file");

  auto number = [&](const char* name, bool required, uint64_t* v) {
    auto it = info.find(name);
    if (it == info.end()) {
      if (required) throw InputError(ifoPath, "", std::string("no ") + name + "= line");
      return false;
    }
    const std::string& s = it->second;
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) {
      throw InputError(ifoPath, "", std::string(name) + " is not a number: \"" + s + "\"");
    }
    *v = std::stoull(s);
    return true;
  };
  const std::string version = info.count("version") ? info["version"] : "";
  if (version != "2.4.2" && version != "3.0.0") {
    throw InputError(ifoPath, "", "unsupported version \"" + version + "\"");
  }
  uint64_t wordCount = 0, idxFileSize = 0, offsetBits = 32, synCount = 0;
  number("wordcount", true, &wordCount);
  const bool haveIdxSize = number("idxfilesize", false, &idxFileSize);
  number("idxoffsetbits", false, &offsetBits);
  const bool haveSynCount = number("synwordcount", false, &synCount);
  if (offsetBits != 32 && offsetBits != 64) {
    throw InputError(ifoPath, "",
                     "idxoffsetbits must be 32 or 64, not " + std::to_string(offsetBits));
  }
  const std::string sameTypes = info.count("sametypesequence") ? info["sametypesequence"] : "";

  const std::string idxPath = firstExisting(base, {".idx", ".idx.gz"});
  if (idxPath.empty()) throw InputError(base + ".idx", "", "no such file (nor .idx.gz)");
  const std::string dictPath = firstExisting(base, {".dict.dz", ".dict"});
  if (dictPath.empty()) throw InputError(base + ".dict", "", "no such file (nor .dict.dz)");
  const std::string idx = readInputFile(idxPath);
  const std::string dict = readInputFile(dictPath);
  if (haveIdxSize && idx.size() != idxFileSize) {
    throw InputError(idxPath, "",
                     "holds " + std::to_string(idx.size()) + " bytes, the .ifo says " +
                         std::to_string(idxFileSize));
  }

  SourceMeta meta;
  meta.format = "stardict";
  meta.name = collapseSpaces(info["bookname"]);
  {
    // The description may use <br> for line breaks.
    std::string d = info["description"];
    for (size_t p; (p = d.find("<br>")) != std::string::npos;) d.replace(p, 4, "\n");
    meta.description = collapseSpaces(d);
    meta.info = d;
  }
  meta.url = info["website"];

  std::vector<Entry> entries;
  std::map<std::pair<uint64_t, uint64_t>, size_t> byPlace;
  std::vector<size_t> entryOf;  // .idx entry number -> entries
  const size_t numBytes = offsetBits / 8;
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
    if (off > dict.size() || size > dict.size() - off) {
      throw InputError(idxPath, offsetAt(pos),
                       "article at offset " + std::to_string(off) + ", " + std::to_string(size) +
                           " bytes, passes the end of " + dictPath + " (" +
                           std::to_string(dict.size()) + " bytes)");
    }
    auto [it, fresh] = byPlace.try_emplace({off, size}, entries.size());
    if (fresh) entries.push_back(Entry{off, size, {}});
    entries[it->second].headwords.push_back(repairUtf8(idx.substr(pos, nul - pos)));
    entryOf.push_back(it->second);
    pos = nul + 1 + numBytes + 4;
  }
  if (entryOf.size() != wordCount) {
    throw InputError(idxPath, "",
                     "holds " + std::to_string(entryOf.size()) +
                         " entries, the .ifo says wordcount=" + std::to_string(wordCount));
  }

  const std::string synPath = base + ".syn";
  if (fileExists(synPath)) {
    const std::string syn = readFileBytes(synPath);
    size_t count = 0;
    for (size_t pos = 0; pos < syn.size(); ++count) {
      const size_t nul = syn.find('\0', pos);
      if (nul == std::string::npos) {
        throw InputError(synPath, offsetAt(pos), "synonym without its terminating 0 byte");
      }
      if (syn.size() - nul - 1 < 4) throw InputError(synPath, offsetAt(pos), "entry cut short");
      const uint64_t n = be(syn, nul + 1, 4);
      if (n >= entryOf.size()) {
        throw InputError(
            synPath, offsetAt(pos),
            "refers to entry " + std::to_string(n) + " of " + std::to_string(entryOf.size()));
      }
      entries[entryOf[n]].headwords.push_back(repairUtf8(syn.substr(pos, nul - pos)));
      pos = nul + 5;
    }
    if (haveSynCount && count != synCount) {
      throw InputError(synPath, "",
                       "holds " + std::to_string(count) +
                           " synonyms, the .ifo says synwordcount=" + std::to_string(synCount));
    }
  }

  std::string html;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    std::string_view a(dict.data() + e.offset, e.size);
    html.clear();
    auto cut = [&](const char* why) { throw InputError(dictPath, offsetAt(e.offset), why); };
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
      meta.repairedBytes += bad;
      ++field;
    }
    sink.article(e.headwords, html);
    if ((i & 1023) == 0) sink.progress(i, entries.size());
  }
  sink.progress(entries.size(), entries.size());
  return meta;
}

}  // namespace idxc
