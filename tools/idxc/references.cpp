/*
 * Turns each input format's cross-reference notation into links built by referenceHref, so every
 * format's references look the same to the card windows. linkBraces finds {word} in text-derived
 * HTML and rebuilds the key from the shown text. linkScheme rewrites whole quoted href values that
 * start with a given scheme, reading back character references in the key. appendDslReference
 * takes raw DSL text and drops its escapes and bracket tags. Each of them builds a key and passes
 * it to referenceHref.
 */
#include "tools/idxc/references.h"

#include <utility>

#include "text/codepage.h"
#include "text/html.h"
#include "text/url.h"
#include "text/utf8.h"
#include "tools/idxc/text.h"

namespace idxc {

std::string referenceHref(std::string_view key) {
  std::string out = "vlref:";
  // For example, the key "a b" gives "vlref:a%20b".
  text::appendPercentEncoded(out, key);
  return out;
}

std::string linkBraces(std::string_view html) {
  std::string out;
  size_t pos = 0;
  for (size_t open; (open = html.find('{', pos)) != std::string_view::npos;) {
    // A second '{' before any '}' means the first brace opens no reference. For "{a{b}", the first
    // brace is copied as text and "{b}" becomes the link.
    const size_t close = html.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || html[close] != '}' || close - open > 256) {
      // Copies up to and including the rejected brace and resumes after it, so a later '{' gets
      // its own try.
      out.append(html.substr(pos, open + 1 - pos));
      pos = open + 1;
      continue;
    }
    const std::string_view shown = html.substr(open + 1, close - open - 1);
    // The key: the text with its line breaks as spaces and the four escapes read back.
    std::string key;
    for (size_t i = 0; i < shown.size(); ++i) {
      std::string_view rest = shown.substr(i);
      size_t skip = 0;
      for (auto [from, to] : {std::pair{"<br>", " "},
                              {"&amp;", "&"},
                              {"&lt;", "<"},
                              {"&gt;", ">"},
                              {"&quot;", "\""}}) {
        if (startsWith(rest, from)) {
          key += to;
          skip = std::string_view(from).size();
          break;
        }
      }
      if (skip) {
        // The loop's ++i supplies the last step. For "&amp;", skip is 5 and i moves past all five
        // bytes.
        i += skip - 1;
      } else {
        key += shown[i];
      }
    }
    key = collapseSpaces(key);
    out.append(html.substr(pos, open - pos));
    // A key that comes out empty, as in "{}", leaves the braces in place as plain text.
    if (key.empty()) {
      out.append(html.substr(open, close + 1 - open));
    } else {
      out += "<a href=\"" + referenceHref(key) + "\">";
      // The link shows the original HTML between the braces; only the braces themselves are
      // dropped.
      out.append(shown);
      out += "</a>";
    }
    pos = close + 1;
  }
  out.append(html.substr(pos));
  return out;
}

namespace {

// Links whose whole quoted href is scheme followed by a key, turned into links of
// ours; the key's character references are read back. With anchors, a "#name" after
// the key is dropped, and a link to an anchor alone becomes a link within the page.
std::string linkScheme(std::string_view html, std::string_view scheme, bool anchors) {
  std::string out;
  size_t pos = 0;
  for (size_t at; (at = html.find(scheme, pos)) != std::string_view::npos;) {
    const char quote = at > 0 ? html[at - 1] : '\0';
    const size_t end = html.find(quote, at);
    // Only the whole value of a quoted href attribute.
    if ((quote != '"' && quote != '\'') || at < 6 || end == std::string_view::npos ||
        text::asciiLower(html.substr(at - 6, 5)) != "href=") {
      out.append(html.substr(pos, at + scheme.size() - pos));
      pos = at + scheme.size();
      continue;
    }
    std::string_view raw = html.substr(at + scheme.size(), end - at - scheme.size());
    out.append(html.substr(pos, at - pos));
    // Leaves the closing quote to be copied by the next append.
    pos = end;
    if (anchors) {
      const size_t hash = raw.find('#');
      if (hash == 0) {
        out.append(raw);
        continue;
      }
      raw = raw.substr(0, hash);
    }
    std::string key;
    for (size_t i = 0; i < raw.size(); ++i) {
      size_t len = 0;
      // A zero code point counts as "no reference here", so the '&' is kept as it is.
      const char32_t cp = raw[i] == '&' ? text::decodeReference(raw, i, &len) : 0;
      if (cp) {
        text::appendUtf8(key, cp);
        i += len - 1;
      } else {
        key += raw[i];
      }
    }
    out += referenceHref(key);
  }
  out.append(html.substr(pos));
  return out;
}

}  // namespace

std::string linkBwords(std::string_view html) { return linkScheme(html, "bword://", false); }

std::string linkEntries(std::string_view html) { return linkScheme(html, "entry://", true); }

void appendDslReference(std::string& out, std::string_view raw) {
  std::string key;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A backslash takes the next byte literally; a backslash at the very end falls through and is
    // kept.
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      key += raw[++i];
    } else if (raw[i] == '[') {
      const size_t close = raw.find(']', i);
      // An unclosed '[' drops the rest of the text from the key.
      if (close == std::string_view::npos) break;
      i = close;
    } else {
      key += raw[i];
    }
  }
  key = collapseSpaces(key);
  out += "<a class=\"ref\" href=\"" + referenceHref(key) + "\">";
  appendEscaped(out, key);
  out += "</a>";
}

}  // namespace idxc
