/*
 * Builds HTML text for recorded cards: a head with an escaped title and a style sheet link, then
 * each card's text, each followed by two line breaks. Also turns line breaks into spaces in a char
 * buffer, and makes an address from a prefix plus a percent-encoded key.
 */
#include "lexaro/recordfile.h"

#include "text/html.h"
#include "text/url.h"

namespace recordfile {

namespace {
constexpr std::string_view kLinkOpen = "<link type=\"text/css\" rel=\"stylesheet\" href=\"";
constexpr std::string_view kLinkClose = "\"/>";

std::string head(std::string_view title, std::string_view sheet) {
  std::string out = "<html><head><title>";
  out += text::escapeHtml(title);
  out += "</title>\n";
  out += kLinkOpen;
  out += sheet;
  out += kLinkClose;
  out += "\n</head><body>\n";
  return out;
}
}  // namespace

std::string allCardsPage(std::string_view title, const std::vector<std::string_view>& texts) {
  std::string out = head(title, kStyleSheet);
  for (std::string_view t : texts) {
    // Each text is cut at its first NUL. Example: "ab\0cd" adds "ab"; a text with no NUL is added
    // whole, since find then gives npos.
    out += t.substr(0, t.find('\0'));
    out += "<br><br>\n\n";
  }
  out += "</body></html>\n";
  return out;
}

void foldLineBreaks(char* text, int length) {
  if (!text) return;
  // Every '\n' before the last position becomes a space. A null text or a length below 2 changes
  // nothing.
  for (int i = 0; i + 1 < length; ++i) {
    if (text[i] == '\n') text[i] = ' ';
  }
}

std::string wikipediaAddress(std::string_view prefix, std::string_view lowerKeyUtf8) {
  std::string out(prefix);
  text::appendPercentEncoded(out, lowerKeyUtf8);
  return out;
}

}  // namespace recordfile
