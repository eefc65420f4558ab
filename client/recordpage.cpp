/*
 * Builds the HTML bytes of record pages and writes them to held temporary files. page() puts a key
 * and a text inside the head, style-sheet link and body frame. allDictionariesPage builds a body
 * of sections and wraps it with page(). write and writeAllDictionaries both pass the finished
 * string to writeFile, which creates the held file and writes all of it. If writing fails,
 * writeFile releases the file and keeps the errno. failureText turns that errno into the message a
 * view shows.
 */
#include "client/recordpage.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/html.h"

namespace recordpage {

namespace {

// In the crlf form every LF gets a CR in front of it, whatever byte came before it. An existing
// "\r\n" therefore becomes "\r\r\n". Zero bytes are copied because the view carries its own
// length.
void appendText(std::string& out, std::string_view text, TLineEnds ends) {
  if (ends == TLineEnds::lf) {
    out += text;
    return;
  }
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

bool writeAll(int fd, const std::string& bytes, int* error) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  // The loop is needed because write may accept fewer bytes than it was given. A call interrupted
  // by EINTR is retried with the same pointer and count.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

platform::THeldTempFile writeFile(const std::string& dir, const std::string& bytes) {
  platform::THeldTempFile f = platform::createHeldTempFile(dir, kPrefix);
  // If creation fails, the struct comes back as createHeldTempFile returned it, with its own
  // Error.
  if (f.Fd < 0) return f;
  int error = 0;
  if (!writeAll(f.Fd, bytes, &error)) {
    // A file that was made but could not be written is released, so no partial page is left
    // behind. Error is assigned after the release and holds the write's errno.
    platform::releaseHeldTempFile(f, true);
    f.Error = error;
  }
  return f;
}

}  // namespace

std::string page(std::string_view key, std::string_view text, std::string_view programDir,
                 TLineEnds ends) {
  // This EOL is used only for the frame lines. The text's own line feeds are handled by
  // appendText.
  const char* eol = ends == TLineEnds::lf ? "\n" : "\r\n";
  std::string out = "<html><head><title>";
  out += text::escapeHtml(key);
  out += "</title>";
  out += eol;
  out += "<link type=\"text/css\" rel=\"stylesheet\" href=\"";
  // programDir is joined directly to the style-sheet name, so it must end in a separator:
  // "/opt/lexaro/" gives "/opt/lexaro/record.css".
  out += programDir;
  out += kStyleSheet;
  out += "\"/>";
  out += eol;
  out += "</head><body>";
  out += eol;
  appendText(out, text, ends);
  out += eol;
  // No EOL follows the closing tags.
  out += "</body></html>";
  return out;
}

std::string allCardsPage(std::string_view title, const std::vector<std::string_view>& texts) {
  std::string out = "<html><head><title>";
  out += text::escapeHtml(title);
  // The style sheet is given without a directory, so it is found next to the saved file.
  out += "</title>\n<link type=\"text/css\" rel=\"stylesheet\" href=\"";
  out += kStyleSheet;
  out += "\"/>\n</head><body>\n";
  for (std::string_view t : texts) {
    // find returns npos when the text has no zero byte, and substr(0, npos) then keeps the whole
    // text.
    out += t.substr(0, t.find('\0'));
    out += "<br><br>\n\n";
  }
  out += "</body></html>\n";
  return out;
}

std::string allDictionariesPage(std::string_view key, const std::vector<TSection>& sections,
                                std::string_view programDir) {
  std::string body;
  for (const TSection& s : sections) {
    body += "<h2 class=\"dictionary\"><a name=\"";
    body += s.Anchor;
    body += "\"></a>";
    body += text::escapeHtml(s.Name);
    body += "</h2>\n";
    for (const auto& [anchor, text] : s.Texts) {
      body += kArticleOpen;
      if (!anchor.empty()) {
        body += "<a name=\"";
        body += anchor;
        body += "\"></a>";
      }
      // Articles are copied without escaping. Only the dictionary name is escaped.
      body += text;
      body += kArticleClose;
      body += '\n';
    }
  }
  // The body already uses LF only, so the lf form copies it through unchanged.
  return page(key, body, programDir, TLineEnds::lf);
}

platform::THeldTempFile write(const std::string& dir, std::string_view key, std::string_view text,
                              std::string_view programDir, TLineEnds ends) {
  return writeFile(dir, page(key, text, programDir, ends));
}

platform::THeldTempFile writeAllDictionaries(const std::string& dir, std::string_view key,
                                             const std::vector<TSection>& sections,
                                             std::string_view programDir) {
  return writeFile(dir, allDictionariesPage(key, sections, programDir));
}

std::string failureText(const std::string& dir, int error) {
  std::string out = "Unable to write a record file in " + dir;
  // An error of 0 gives the message without a reason.
  if (error) out += std::string(": ") + std::strerror(error);
  return out;
}

}  // namespace recordpage
