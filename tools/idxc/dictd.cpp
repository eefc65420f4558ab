// dictd dictionaries: NAME.index lists "headword TAB offset TAB length" (an optional
// fourth field holds the headword as written when the first is normalised), the
// numbers in base-64 digits A-Z a-z 0-9 + / (most significant first); the articles
// are plain text in NAME.dict or its dictzip form NAME.dict.dz. Entries whose
// headword begins with "00-database-" (older files: "00database") describe the
// dictionary itself.
#include <map>
#include <utility>

#include "tools/idxc/files.h"
#include "tools/idxc/references.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"

namespace idxc {
namespace {

// Maps one base-64 digit to its value 0 to 63 in the order A-Z, a-z, 0-9, +, /. Any other
// character gives -1, which parse64 reads as a bad number.
int digit64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Reads the digits most significant first. At most 8 digits (48 bits) are accepted, so r * 64
// cannot overflow. For example "Bc" gives 1 * 64 + 28 = 92. Empty input, longer input or a foreign
// character returns false and leaves *v untouched.
bool parse64(std::string_view s, uint64_t* v) {
  if (s.empty() || s.size() > 8) return false;
  uint64_t r = 0;
  for (char c : s) {
    const int d = digit64(c);
    if (d < 0) return false;
    r = r * 64 + static_cast<uint64_t>(d);
  }
  *v = r;
  return true;
}

// NAME.index, NAME.dict and NAME.dict.dz all yield the same base NAME. A path with none of these
// suffixes is returned as given.
std::string stripSuffixes(const std::string& path) {
  for (const char* s : {".index", ".dict.dz", ".dict"}) {
    if (endsWith(path, s)) return path.substr(0, path.size() - std::string_view(s).size());
  }
  return path;
}

// The text of a "00-database-" entry: its first line repeats the headword and the
// rest is indented.
std::string pseudoText(std::string_view text, std::string_view headword) {
  // Without a newline, nl is npos and the whole text counts as the first line, but it is kept even
  // when it matches. The comparison is made after collapsing spaces.
  size_t nl = text.find('\n');
  std::string_view first = text.substr(0, nl);
  if (collapseSpaces(first) == headword && nl != std::string_view::npos) {
    text.remove_prefix(nl + 1);
  }
  // The smallest indentation of a non-empty line goes.
  size_t indent = std::string_view::npos;
  // Running while pos <= size also visits the final line, even the empty one after a trailing
  // newline. For lines "  a" and "    b" the indent is 2, giving "a" and "  b".
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    const size_t lead = line.find_first_not_of(" \t");
    if (lead != std::string_view::npos && lead < indent) indent = lead;
    pos = end + 1;
  }
  std::string out;
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // A whitespace-only line is never longer than the indent, so it becomes empty rather than
    // losing only part of its spaces.
    if (line.size() > indent && indent != std::string_view::npos) {
      line.remove_prefix(indent);
    } else if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
      line = {};
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    out.append(line);
    out += '\n';
    pos = end + 1;
  }
  // Drops leading and trailing blank lines. Text that is all blank gives an empty string.
  const size_t b = out.find_first_not_of('\n');
  if (b == std::string::npos) return {};
  const size_t e = out.find_last_not_of('\n');
  return out.substr(b, e - b + 1);
}

// One article's place in the data file, with every headword whose index line names that same
// offset and length. Groups are ordered by their first appearance in the index.
struct Group {
  uint64_t offset;
  uint64_t length;
  std::vector<std::string> headwords;
};

}  // namespace

// Reads the whole index and data into memory, collects the pseudo entries and groups, then decodes
// each group and hands it to the sink as one article.
SourceMeta readDictd(const std::string& path, ArticleSink& sink, const ReadOptions& opt) {
  const std::string base = stripSuffixes(path);
  const std::string indexPath = base + ".index";
  // A .dict.dz file is preferred to a plain .dict when both exist.
  std::string dataPath = firstExisting(base, {".dict.dz", ".dict"});
  if (!fileExists(indexPath)) throw InputError(indexPath, "", "no such index file");
  if (dataPath.empty()) throw InputError(base + ".dict", "", "no such file (nor .dict.dz)");

  const std::string index = readFileBytes(indexPath);
  const std::string data = readInputFile(dataPath, opt);

  SourceMeta meta;
  meta.format = "dictd";
  std::vector<Group> groups;
  // Index lines naming an identical (offset, length) share one article listing all their
  // headwords.
  std::map<std::pair<uint64_t, uint64_t>, size_t> byPlace;
  std::map<std::string, std::string> pseudo;  // "short", "info", ... -> raw text

  // Counts every physical line, blank ones included, so error positions match the file.
  size_t line = 0;
  for (size_t pos = 0; pos < index.size();) {
    ++line;
    size_t end = index.find('\n', pos);
    if (end == std::string::npos) end = index.size();
    std::string_view l(index.data() + pos, end - pos);
    pos = end + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty()) continue;

    std::string_view f[4];
    size_t n = 0;
    // At most four fields are split off; text after a fourth tab stays inside f[3].
    for (size_t s = 0; n < 4;) {
      const size_t t = l.find('\t', s);
      f[n++] = l.substr(s, t == std::string_view::npos ? std::string_view::npos : t - s);
      if (t == std::string_view::npos) break;
      s = t + 1;
    }
    if (n < 3) {
      throw InputError(indexPath, lineAt(line),
                       "expected a headword, an offset and a length separated by tabs");
    }
    uint64_t off, len;
    if (!parse64(f[1], &off)) {
      throw InputError(indexPath, lineAt(line), "bad offset \"" + std::string(f[1]) + "\"");
    }
    if (!parse64(f[2], &len)) {
      throw InputError(indexPath, lineAt(line), "bad length \"" + std::string(f[2]) + "\"");
    }
    // Written so that off + len cannot overflow. With 100 bytes of data, off 90 and len 20, the
    // check 20 > 10 rejects the entry.
    if (off > data.size() || len > data.size() - off) {
      throw InputError(indexPath, lineAt(line),
                       "article at offset " + std::to_string(off) + ", " + std::to_string(len) +
                           " bytes, passes the end of " + dataPath + " (" +
                           std::to_string(data.size()) + " bytes)");
    }
    std::string_view hw = n == 4 && !f[3].empty() ? f[3] : f[0];
    // Tested on the shown headword. "00-database-short" is stored under "short"; a repeated name
    // keeps its first text. Such entries never become articles.
    for (std::string_view prefix : {"00-database-", "00database"}) {
      if (startsWith(hw, prefix)) {
        pseudo.emplace(std::string(hw.substr(prefix.size())),
                       pseudoText(std::string_view(data).substr(off, len), hw));
        hw = {};
        break;
      }
    }
    if (hw.empty()) continue;
    // groups.size() is the index a new group is about to take.
    auto [it, fresh] = byPlace.try_emplace({off, len}, groups.size());
    if (fresh) groups.push_back(Group{off, len, {}});
    groups[it->second].headwords.emplace_back(hw);
  }

  // Without a declaration the text is taken as UTF-8 unless told otherwise.
  const std::string enc =
      pseudo.count("utf8") || opt.inputEncoding.empty() ? "UTF-8" : opt.inputEncoding;
  // UTF-8 text has bad bytes repaired and counted in meta.repairedBytes. Other encodings go
  // through toUtf8, which may throw runtime_error.
  auto decode = [&](std::string_view s) {
    if (enc != "UTF-8") return toUtf8(s, enc);
    size_t bad = 0;
    std::string out = repairUtf8(s, &bad);
    meta.repairedBytes += bad;
    return out;
  };
  auto pseudoValue = [&](const char* name) {
    auto it = pseudo.find(name);
    return it == pseudo.end() ? std::string() : decode(it->second);
  };
  meta.name = collapseSpaces(pseudoValue("short"));
  meta.description = collapseSpaces(pseudoValue("long"));
  // The info text keeps its line breaks; the other values are collapsed to one line. A missing
  // entry gives an empty string.
  meta.info = pseudoValue("info");
  meta.url = collapseSpaces(pseudoValue("url"));

  std::vector<std::string> headwords;
  for (size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    headwords.clear();
    try {
      for (const auto& h : g.headwords) headwords.push_back(decode(h));
      sink.article(
          headwords,
          linkBraces(plainToHtml(decode(std::string_view(data).substr(g.offset, g.length)))));
    } catch (const InputError&) {
      throw;
    } catch (const std::runtime_error& e) {
      throw InputError(dataPath, offsetAt(g.offset), e.what());
    }
    // Reports progress at group 0 and every 1024 groups after; the call after the loop reports
    // completion.
    if ((i & 1023) == 0) sink.progress(i, groups.size());
  }
  sink.progress(groups.size(), groups.size());
  return meta;
}

}  // namespace idxc
