// Tab-separated text: one article a line, "key TAB article"; in the article \n is a
// line break, \t a tab and \\ a backslash. Empty lines are skipped.
#include "tools/idxc/files.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"
#include "tools/idxc/utf16.h"

namespace idxc {

// A leading UTF-8 byte-order mark is dropped before any decoding, so it never becomes part of the
// first key.
SourceMeta readTabText(const std::string& path, ArticleSink& sink, const ReadOptions& opt) {
  SourceMeta meta;
  meta.format = "tab";
  std::string bytes = readInputFile(path, opt);
  if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.erase(0, 3);
  const std::string enc = opt.inputEncoding.empty() ? "UTF-8" : opt.inputEncoding;
  std::string text;
  if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
    // A byte-order mark says UTF-16, whatever the default encoding.
    Utf16Repairs fixed;
    // The two mark bytes are skipped, and the first byte tells the converter which of the two
    // marks was found.
    text = utf16ToUtf8(std::string_view(bytes).substr(2), bytes[0] == '\xFE', &fixed);
    if (fixed.count) {
      sink.warning(utf16Warning(path, 2, fixed));
    }
  } else if (asciiLower(enc) == "utf-8" || asciiLower(enc) == "utf8") {
    // Damaged UTF-8 is repaired rather than refused, and the number of bytes repaired is reported
    // in meta.repairedBytes.
    text = repairUtf8(bytes, &meta.repairedBytes);
  } else {
    try {
      text = toUtf8(bytes, enc);
    } catch (const std::runtime_error& e) {
      // A conversion failure becomes an input error for the file as a whole, with an empty
      // position.
      throw InputError(path, "", e.what());
    }
  }
  // Only the decoded text is read from here on, so the raw copy is released before the articles
  // are built.
  bytes.clear();
  bytes.shrink_to_fit();

  // The sink takes a list of headwords, so a single-element vector is reused for every line.
  std::vector<std::string> key(1);
  std::string article;
  size_t line = 0;
  std::string_view l;
  for (LineReader lines(text); lines.next(&l);) {
    line = lines.number();
    if ((line & 4095) == 0) sink.progress(lines.start(), text.size());
    // Empty lines are skipped but still counted, so error line numbers match the file.
    if (l.empty()) continue;
    // Only the first tab splits the line. For "a TAB b TAB c" the key is "a" and the article is
    // "b", a literal tab, then "c".
    const size_t tab = l.find('\t');
    if (tab == std::string_view::npos) {
      throw InputError(path, lineAt(line), "no tab between the key and the article");
    }
    key[0] = collapseSpaces(l.substr(0, tab));
    if (key[0].empty()) throw InputError(path, lineAt(line), "empty key");
    article.clear();
    const std::string_view a = l.substr(tab + 1);
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == '\\' && i + 1 < a.size()) {
        const char n = a[i + 1];
        if (n == 'n' || n == 't' || n == '\\') {
          article += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
          ++i;
          continue;
        }
      }
      article += a[i];
    }
    sink.article(key, plainToHtml(article));
  }
  sink.progress(text.size(), text.size());
  if (meta.name.empty()) {
    std::string stem = path.substr(path.find_last_of('/') + 1);
    const size_t dot = stem.find('.');
    // The name is the file name up to its first dot, so "dir/eng.de.tab" gives "eng". With no dot,
    // or a leading dot as in ".tab", the whole file name is kept.
    meta.name = dot == std::string::npos || dot == 0 ? stem : stem.substr(0, dot);
  }
  return meta;
}

}  // namespace idxc
