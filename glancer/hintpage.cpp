/*
 * Builds one record's HTML page and writes it to a new temporary file. write makes the file
 * through platform::uniqueTempFile before building the page with page. It reports failure as an
 * empty path, plus a one-line text in *error when error is given.
 */
#include "glancer/hintpage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "text/html.h"

namespace hintpage {

namespace {
// Copies text byte by byte and puts a carriage return before every line feed, whatever comes
// before it; e.g. "a\nb" becomes "a\r\nb".
void appendCrLf(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}
}  // namespace

std::string page(std::string_view key, std::string_view text, std::string_view programDir) {
  std::string out = "<html><head><title>";
  out += text::escapeHtml(key);
  out += "</title>\r\n<link type=\"text/css\" rel=\"stylesheet\" href=\"";
  out += programDir;
  out += "record.css\"/>\r\n</head><body>\r\n";
  appendCrLf(out, text);
  out += "\r\n</body></html>";
  return out;
}

std::string write(const std::string& dir, std::string_view key, std::string_view text,
                  std::string_view programDir, std::string* error) {
  auto fail = [&](int code) {
    if (error) *error = "Unable to write a record file in " + dir + ": " + std::strerror(code);
    return std::string();
  };
  // errno is cleared so that a uniqueTempFile failure that sets no errno can be told apart; it is
  // then reported as EEXIST.
  errno = 0;
  std::string path = platform::uniqueTempFile(dir, "vlrc.");
  if (path.empty()) return fail(errno ? errno : EEXIST);
  const std::string bytes = page(key, text, programDir);
  bool ok = false;
  int code = 0;
  // The first errno seen is kept: a short fwrite's code wins over fclose's, and fclose still runs
  // so the handle is released.
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!ok) code = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok && !code) code = errno;
  } else {
    code = errno;
  }
  // A file that was made but not fully written is removed and its path is not returned; with no
  // errno recorded, EIO is reported.
  if (!ok) {
    std::remove(path.c_str());
    return fail(code ? code : EIO);
  }
  return path;
}

}  // namespace hintpage
