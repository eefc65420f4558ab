/*
 * Turns HTML into indented plain-text lines in one pass: comments and script or style content are
 * skipped, tags end a line or vanish, references are decoded and other bytes are copied in runs.
 * All output goes through a LineWriter, whose open-line and pending-space flags collapse white
 * space to single spaces and keep empty lines out.
 */
#include "text/plaintext.h"

#include <cstdint>

#include "text/html.h"
#include "text/utf8.h"

namespace text {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool breaksLine(std::string_view tag) {
  static constexpr std::string_view kBlock[] = {
      "br", "p",  "div", "li", "tr", "table", "ul",         "ol",  "dl",    "dt",   "dd",     "hr",
      "h1", "h2", "h3",  "h4", "h5", "h6",    "blockquote", "pre", "title", "body", "section"};
  for (auto b : kBlock) {
    if (equalsNoCase(tag, b)) return true;
  }
  return false;
}

class LineWriter {
 public:
  LineWriter(std::string& out, std::string_view indent) : out_(out), indent_(indent) {}

  // A space counts only inside an open line, so white space before a line's first text is dropped.
  void space() { pendingSpace_ = open_; }
  // Breaking a line that holds no text writes nothing, so nested blocks give no empty lines; a
  // pending space at a line's end is dropped.
  void breakLine() {
    if (open_) {
      out_ += '\n';
      ++lines_;
    }
    open_ = false;
    pendingSpace_ = false;
  }
  // Starts the line or the pending space before text.
  std::string& text() {
    if (!open_) {
      out_ += indent_;
      open_ = true;
    } else if (pendingSpace_) {
      out_ += ' ';
    }
    pendingSpace_ = false;
    return out_;
  }
  int finish() {
    breakLine();
    return lines_;
  }

 private:
  std::string& out_;
  std::string_view indent_;
  bool open_ = false;
  bool pendingSpace_ = false;
  int lines_ = 0;
};

// Decodes the reference starting at html[i] == '&'. Returns the bytes consumed, 0
// when it is no reference (the '&' then stands for itself).
size_t decodeEntity(std::string_view html, size_t i, LineWriter& w) {
  size_t len = 0;
  const char32_t cp = text::decodeReference(html, i, &len);
  if (cp == 0) return 0;
  if (cp == 0xA0 || cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r') {
    w.space();
  } else {
    text::appendUtf8(w.text(), cp);
  }
  return len;
}

// The '>' that ends the tag whose name starts at from, skipping quoted attribute
// values; npos when there is none.
size_t tagEnd(std::string_view html, size_t from) {
  char quote = 0;
  for (size_t k = from; k < html.size(); ++k) {
    char c = html[k];
    // A '>' inside a quoted attribute value does not end the tag, as in title="a>b".
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return k;
    }
  }
  return std::string_view::npos;
}

}  // namespace

int appendPlainText(std::string& out, std::string_view html, std::string_view indent) {
  LineWriter w(out, indent);
  size_t i = 0;
  const size_t n = html.size();
  while (i < n) {
    char c = html[i];
    if (c == '<') {
      if (html.compare(i, 4, "<!--") == 0) {
        size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? n : end + 3;
        continue;
      }
      size_t end = tagEnd(html, i + 1);
      // With no '>' anywhere later, the '<' is ordinary text and scanning goes on at the next
      // byte, so "unclosed <b" keeps its "<b".
      if (end == std::string_view::npos) {
        // A lone '<' at the end is text.
        w.text() += '<';
        ++i;
        continue;
      }
      size_t s = i + 1;
      if (s < end && html[s] == '/') ++s;
      // The name stops at white space or '/', so <BR/> gives "BR"; the '/' of an end tag was
      // skipped just above.
      size_t e = s;
      while (e < end && !isSpace(html[e]) && html[e] != '/') ++e;
      std::string_view tag = html.substr(s, e - s);
      i = end + 1;
      // html[i - 2] is the byte before '>' and html[s - 1] is '/' for an end tag, so a self-closed
      // script or style tag, or an end tag, starts no skipping.
      if (html[i - 2] != '/' && html[s - 1] != '/' &&
          (equalsNoCase(tag, "script") || equalsNoCase(tag, "style"))) {
        // Skip to the matching end tag.
        size_t j = i;
        // Only a "</" followed by the same name, in any letter case, ends the skipped content;
        // without one the rest of the input is dropped.
        for (;; ++j) {
          j = html.find("</", j);
          if (j == std::string_view::npos || equalsNoCase(html.substr(j + 2, tag.size()), tag))
            break;
        }
        if (j == std::string_view::npos) {
          i = n;
        } else {
          size_t close = html.find('>', j);
          i = close == std::string_view::npos ? n : close + 1;
        }
        continue;
      }
      // Other tags such as <b> vanish without even a space, so text on both sides joins unless
      // white space separates it.
      if (breaksLine(tag)) w.breakLine();
      continue;
    }
    if (c == '&') {
      // An '&' that starts no reference falls through and is copied as the start of a text run.
      size_t used = decodeEntity(html, i, w);
      if (used) {
        i += used;
        continue;
      }
    }
    if (isSpace(c)) {
      w.space();
      ++i;
      continue;
    }
    // A run of ordinary bytes at once.
    size_t j = i + 1;
    while (j < n && html[j] != '<' && html[j] != '&' && !isSpace(html[j])) ++j;
    w.text().append(html.data() + i, j - i);
    i = j;
  }
  return w.finish();
}

}  // namespace text
