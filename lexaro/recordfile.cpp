#include "lexaro/recordfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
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

std::string recordPage(std::string_view key, std::string_view text, std::string_view programDir) {
  std::string out = head(key, std::string(programDir) + kStyleSheet);
  out += text;
  out += "\n</body></html>";
  return out;
}

std::string allCardsPage(std::string_view title, const std::vector<std::string_view>& texts) {
  std::string out = head(title, kStyleSheet);
  for (std::string_view t : texts) {
    out += t.substr(0, t.find('\0'));
    out += "<br><br>\n\n";
  }
  out += "</body></html>\n";
  return out;
}

std::string writeRecordFile(const std::string& dir, std::string_view key, std::string_view text,
                            std::string_view programDir, std::string* error) {
  errno = 0;
  const std::string path = platform::uniqueTempFile(dir, kPrefix);
  if (path.empty()) {
    if (error) {
      *error = errno == EEXIST ? "every record file name is taken"
               : errno         ? std::strerror(errno)
                               : "no file could be made";
    }
    return path;
  }
  const std::string page = recordPage(key, text, programDir);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(page.data(), 1, page.size(), f) == page.size();
  const int cause = errno;
  if (f && std::fclose(f) != 0) ok = false;
  if (ok) return path;
  std::remove(path.c_str());
  if (error) *error = cause ? std::strerror(cause) : "the file could not be written";
  return {};
}

void foldLineBreaks(char* text, int length) {
  if (!text) return;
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
