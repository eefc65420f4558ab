/*
 * Helpers for the DICT wire format: splitCommand turns a received line into words, and the append
 * functions build replies in a caller's string, so a whole answer is assembled before anything is
 * written.
 */
#include "tools/lexarod/protocol.h"

#include <charconv>

namespace lexarod {

bool splitCommand(std::string_view line, std::vector<std::string>* words) {
  words->clear();
  size_t i = 0;
  const size_t n = line.size();
  for (unsigned char c : line) {
    // Checked over the whole line before any splitting, so a control byte inside quotes is refused
    // too.
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == n) break;
    std::string word;
    // A word may run straight from plain bytes into a quoted part: "a"b is one word.
    while (i < n && line[i] != ' ' && line[i] != '\t') {
      char c = line[i];
      if (c == '"' || c == '\'') {
        const char quote = c;
        ++i;
        bool closed = false;
        while (i < n) {
          char q = line[i++];
          if (q == quote) {
            closed = true;
            break;
          }
          // A backslash escapes the next byte only inside quotes. A backslash as the line's last
          // byte is kept, the quote then stays open and the line fails.
          if (q == '\\' && i < n) q = line[i++];
          word += q;
        }
        if (!closed) return false;
      } else {
        word += c;
        ++i;
      }
    }
    // Pushed even when empty, so "" yields one empty word.
    words->push_back(std::move(word));
  }
  return true;
}

void appendQuoted(std::string& out, std::string_view word) {
  out += '"';
  for (;;) {
    size_t special = word.find_first_of("\"\\");
    if (special == std::string_view::npos) break;
    out.append(word.data(), special);
    out += '\\';
    out += word[special];
    word.remove_prefix(special + 1);
  }
  out.append(word.data(), word.size());
  out += '"';
}

void appendStatus(std::string& out, int code, std::string_view text) {
  char num[8];
  auto [end, ec] = std::to_chars(num, num + sizeof num, code);
  out.append(num, end);
  out += ' ';
  out += text;
  out += "\r\n";
}

void appendTextBlock(std::string& out, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Example: "a\r\n.b" becomes "a" CR LF, "..b" CR LF, "." CR LF. A text ending in LF adds no
    // empty line, and an empty text gives only the closing ".".
    if (!line.empty() && line.front() == '.') out += '.';
    out += line;
    out += "\r\n";
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  out += ".\r\n";
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Bytes outside A to Z, including those above 0x7F, must match exactly.
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace lexarod
