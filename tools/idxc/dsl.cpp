// DSL dictionaries: a text file (UTF-16 with or without a byte-order mark, or UTF-8)
// of header lines '#NAME "..."', then cards: one or more headword lines starting in
// the first column, followed by the article's lines, each indented by a space or a
// tab. {{...}} is a comment. In a headword, {...} is shown but not part of the key and
// (...) is optional (both forms are keys). In an article, [b] [i] [u] [c color]
// [sup] [sub] [p] [ex] [com] [ref] [url] [m1]..[m9] and <<key>> are markup, [s] names
// a media file, ~ stands for the headword, and a backslash takes the next character
// literally. The media files come from NAME.dsl.files.zip (or NAME.files.zip) beside
// the dictionary, and from a folder NAME.dsl.files/ (or NAME.files/); they become the
// dictionary's resources, and [s] a picture, a sound link or a link to the file.
#include <algorithm>

#include "tools/idxc/files.h"
#include "tools/idxc/references.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"
#include "tools/idxc/utf16.h"

namespace idxc {
namespace {

std::string decodeDsl(const std::string& bytes, const std::string& path, const ReadOptions& opt,
                      size_t* repaired, ArticleSink& sink) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::string enc;
  size_t skip = 0;
  if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
    enc = "UTF-16LE";
    skip = 2;
  } else if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
    enc = "UTF-16BE";
    skip = 2;
  } else if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    enc = "UTF-8";
    skip = 3;
  } else if (bytes.size() >= 2 && at(0) != 0 && at(1) == 0) {
    enc = "UTF-16LE";
  } else if (bytes.size() >= 2 && at(0) == 0 && at(1) != 0) {
    enc = "UTF-16BE";
  } else {
    enc = opt.inputEncoding.empty() ? "UTF-8" : opt.inputEncoding;
  }
  std::string_view body(bytes.data() + skip, bytes.size() - skip);
  if (enc == "UTF-16LE" || enc == "UTF-16BE") {
    Utf16Repairs fixed;
    std::string text = utf16ToUtf8(body, enc == "UTF-16BE", &fixed);
    if (fixed.count) {
      sink.warning(utf16Warning(path, skip, fixed));
    }
    return text;
  }
  try {
    if (enc == "UTF-8") return repairUtf8(body, repaired);
    return toUtf8(body, enc);
  } catch (const std::runtime_error& e) {
    throw InputError(path, "", e.what());
  }
}

// Where the card that holds pos ends: the start of the next line that begins in the
// first column (a headword line), or the end of the text.
size_t cardEnd(const std::string& text, size_t pos) {
  for (size_t lf = text.find('\n', pos); lf != std::string::npos; lf = text.find('\n', lf + 1)) {
    const char c = lf + 1 < text.size() ? text[lf + 1] : ' ';
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return lf + 1;
  }
  return text.size();
}

// The text with every {{comment}} taken out; a comment that spans lines leaves its line
// breaks, so line numbers stay those of the file. A comment without its "}}" (none
// follows before the next "{{" or the end) ends with its card, with a warning.
std::string withoutComments(const std::string& text, const std::string& path, ArticleSink& sink) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  size_t line = 1;  // of pos
  for (;;) {
    const size_t open = text.find("{{", pos);
    if (open == std::string::npos) break;
    out.append(text, pos, open - pos);
    line += static_cast<size_t>(std::count(text.begin() + static_cast<long>(pos),
                                           text.begin() + static_cast<long>(open), '\n'));
    size_t close = text.find("}}", open + 2);
    const size_t next = text.find("{{", open + 2);
    size_t resume = close + 2;
    if (close == std::string::npos || (next != std::string::npos && next < close)) {
      close = resume = cardEnd(text, open);
      sink.warning(path + ": " + lineAt(line) +
                   ": a comment \"{{\" without \"}}\" ends with its card");
    }
    // Keep the line structure: a comment spanning lines leaves its line breaks.
    const size_t breaks = static_cast<size_t>(std::count(
        text.begin() + static_cast<long>(open), text.begin() + static_cast<long>(close), '\n'));
    out.append(breaks, '\n');
    line += breaks;
    pos = resume;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// The keys of a headword line: unsorted parts left out, optional parts in and out.
std::vector<std::string> headwordKeys(std::string_view line) {
  struct Part {
    std::string text;
    bool optional;
  };
  std::vector<Part> parts{{"", false}};
  bool inOptional = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      parts.back().text += line[++i];
    } else if (c == '{') {
      const size_t close = line.find('}', i);
      i = close == std::string_view::npos ? line.size() : close;
    } else if (c == '(' && !inOptional) {
      parts.push_back({"", true});
      inOptional = true;
    } else if (c == ')' && inOptional) {
      parts.push_back({"", false});
      inOptional = false;
    } else {
      parts.back().text += c;
    }
  }
  std::vector<size_t> optional;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].optional) optional.push_back(i);
  }
  // Every combination for a few optional parts; all in and all out beyond that.
  std::vector<uint32_t> masks;
  if (optional.size() <= 4) {
    for (uint32_t m = (1u << optional.size()); m-- > 0;) masks.push_back(m);
  } else {
    masks = {~0u, 0u};
  }
  std::vector<std::string> keys;
  for (uint32_t m : masks) {
    std::string k;
    size_t o = 0;
    for (const Part& p : parts) {
      if (p.optional) {
        if (m & (1u << std::min<size_t>(o, 31))) k += p.text;
        ++o;
      } else {
        k += p.text;
      }
    }
    k = collapseSpaces(k);
    if (!k.empty() && std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  }
  return keys;
}

bool hasSuffix(std::string_view name, std::initializer_list<const char*> suffixes) {
  const std::string lower = asciiLower(name);
  for (const char* s : suffixes) {
    if (endsWith(lower, s)) return true;
  }
  return false;
}

// A media file's name as a relative address: the characters an address reads in
// another way percent-encoded.
void appendMediaAddress(std::string& out, std::string_view name) {
  std::string href;
  for (char c : name) {
    if (c == '%' || c == ' ' || c == '#' || c == '?' || c == '"' || c == '\\' || c == ':') {
      static const char* hex = "0123456789ABCDEF";
      href += '%';
      href += hex[static_cast<unsigned char>(c) >> 4];
      href += hex[c & 15];
    } else {
      href += c;
    }
  }
  appendEscaped(out, href);
}

// [s]name[/s]: a picture shown, a sound played on a click, any other file a link.
void appendMedia(std::string& out, std::string_view name) {
  const size_t start = name.find_first_not_of(" \t");
  if (start == std::string_view::npos) return;
  name = name.substr(start, name.find_last_not_of(" \t") - start + 1);
  if (hasSuffix(name,
                {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tif", ".tiff", ".webp", ".svg"})) {
    out += "<img src=\"";
    appendMediaAddress(out, name);
    out += "\" alt=\"";
    appendEscaped(out, name);
    out += "\">";
  } else if (hasSuffix(name, {".wav", ".mp3", ".ogg", ".oga", ".opus", ".spx", ".flac", ".m4a",
                              ".aac", ".wma"})) {
    out += "<a class=\"sound\" href=\"sound://";
    appendMediaAddress(out, name);
    out += "\" title=\"";
    appendEscaped(out, name);
    out += "\">\u25B6</a>";
  } else {
    out += "<a href=\"";
    appendMediaAddress(out, name);
    out += "\">";
    appendEscaped(out, name);
    out += "</a>";
  }
}

std::string colorName(std::string_view arg) {
  std::string out;
  for (char c : arg) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += c;
  }
  return out.empty() ? "green" : out;
}

// One article line as HTML.
void appendCardLine(std::string& out, std::string_view line, const std::string& headword) {
  size_t start = line.find_first_not_of(" \t");
  line.remove_prefix(start == std::string_view::npos ? line.size() : start);
  bool block = false;      // a margin block is open
  bool usedBlock = false;  // the line is laid out as blocks, which break lines themselves
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      appendEscaped(out, line.substr(++i, 1));
    } else if (c == '~') {
      appendEscaped(out, headword);
    } else if (c == '<' && line.substr(i, 2) == "<<") {
      const size_t close = line.find(">>", i + 2);
      if (close == std::string_view::npos) {
        out += "&lt;";
        continue;
      }
      appendDslReference(out, line.substr(i + 2, close - i - 2));
      i = close + 1;
    } else if (c == '[') {
      const size_t close = line.find(']', i);
      if (close == std::string_view::npos) {
        out += '[';
        continue;
      }
      std::string_view tag = line.substr(i + 1, close - i - 1);
      i = close;
      const bool end = !tag.empty() && tag[0] == '/';
      if (end) tag.remove_prefix(1);
      const size_t sp = tag.find(' ');
      const std::string_view name = tag.substr(0, sp);
      const std::string_view arg = sp == std::string_view::npos ? "" : tag.substr(sp + 1);
      if (name == "b" || name == "i" || name == "u" || name == "sup" || name == "sub") {
        out += end ? "</" : "<";
        out += name;
        out += '>';
      } else if (name == "c") {
        out += end ? "</span>" : "<span style=\"color:" + colorName(arg) + "\">";
      } else if (name == "p") {
        out += end ? "</i>" : "<i class=\"p\">";
      } else if (name == "ref" && !end) {
        const size_t stop = line.find("[/ref]", i + 1);
        appendDslReference(
            out, line.substr(i + 1, stop == std::string_view::npos ? std::string_view::npos
                                                                   : stop - i - 1));
        i = stop == std::string_view::npos ? line.size() : stop + 5;
      } else if (name == "ex" || name == "com" || name == "t" || name == "trn" || name == "lang") {
        out += end ? "</span>" : "<span class=\"" + std::string(name) + "\">";
      } else if (!name.empty() && name.size() <= 2 && name[0] == 'm' &&
                 (name.size() == 1 || (name[1] >= '0' && name[1] <= '9'))) {
        if (end) {
          if (block) out += "</div>";
          block = false;
        } else {
          if (block) out += "</div>";
          const int indent = name.size() == 2 ? name[1] - '0' : 0;
          out += "<div style=\"margin-left:" + std::to_string(indent) + "em\">";
          block = true;
          usedBlock = true;
        }
      } else if (name == "url" && !end) {
        const size_t stop = line.find("[/url]", i + 1);
        const std::string_view target = line.substr(
            i + 1, stop == std::string_view::npos ? std::string_view::npos : stop - i - 1);
        out += "<a href=\"";
        appendEscaped(out, target);
        out += "\">";
        appendEscaped(out, target);
        out += "</a>";
        i = stop == std::string_view::npos ? line.size() : stop + 5;
      } else if (name == "s" && !end) {
        const size_t stop = line.find("[/s]", i + 1);
        appendMedia(out, line.substr(i + 1, stop == std::string_view::npos ? std::string_view::npos
                                                                           : stop - i - 1));
        i = stop == std::string_view::npos ? line.size() : stop + 3;
      }
      // Any other tag ([*], [!trs], [trn1], ['], ...) only marks its text.
    } else {
      appendEscaped(out, line.substr(i, 1));
    }
  }
  if (block) {
    out += "</div>";
  } else if (!usedBlock) {
    out += "<br>";
  }
}

}  // namespace

SourceMeta readDsl(const std::string& path, ArticleSink& sink, const ReadOptions& opt) {
  SourceMeta meta;
  meta.format = "dsl";
  const std::string text = withoutComments(
      decodeDsl(readInputFile(path, opt), path, opt, &meta.repairedBytes, sink), path, sink);

  std::vector<std::string> headwords;
  size_t headwordLine = 0;
  std::string html;
  bool header = true;
  auto flush = [&] {
    if (headwords.empty()) return;
    if (html.empty()) throw InputError(path, lineAt(headwordLine), "headword without an article");
    if (endsWith(html, "<br>")) html.resize(html.size() - 4);
    sink.article(headwords, html);
    headwords.clear();
    html.clear();
  };

  size_t line = 0;
  std::string_view l;
  for (LineReader lines(text); lines.next(&l);) {
    line = lines.number();
    if ((line & 4095) == 0) sink.progress(lines.start(), text.size());
    if (header && !l.empty() && l[0] == '#') {
      const size_t sp = l.find_first_of(" \t");
      const std::string_view name = l.substr(1, sp == std::string_view::npos ? l.npos : sp - 1);
      std::string value = sp == std::string_view::npos ? "" : collapseSpaces(l.substr(sp));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      if (name == "NAME") meta.name = value;
      if (name == "INDEX_LANGUAGE") meta.language = languageCode(value);
      continue;
    }
    if (l.find_first_not_of(" \t") == std::string_view::npos) continue;
    header = false;
    if (l[0] == ' ' || l[0] == '\t') {
      if (headwords.empty())
        throw InputError(path, lineAt(line), "article text before any headword");
      appendCardLine(html, l, headwords.front());
      continue;
    }
    if (!html.empty()) flush();
    if (headwords.empty()) headwordLine = line;
    for (auto& k : headwordKeys(l)) headwords.push_back(std::move(k));
    if (headwords.empty()) throw InputError(path, lineAt(line), "empty headword");
  }
  flush();
  sink.progress(text.size(), text.size());

  // The media files: NAME.dsl.files.zip or NAME.files.zip, and a folder of those names.
  std::string base = path;
  if (endsWith(asciiLower(base), ".dz")) base.resize(base.size() - 3);
  std::string stem = base;
  if (endsWith(asciiLower(stem), ".dsl")) stem.resize(stem.size() - 4);
  const std::string zip = firstExisting(base, {".files.zip"}).empty()
                              ? firstExisting(stem, {".files.zip"})
                              : base + ".files.zip";
  if (!zip.empty()) readResourceZip(zip, sink, opt);
  readResourceFolder(base + ".files", sink);
  if (stem != base) readResourceFolder(stem + ".files", sink);
  return meta;
}

}  // namespace idxc
