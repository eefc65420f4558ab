/*
 * Parses error log text line by line, checking that each line has the exact form declared for
 * logCodes, and collects the codes in file order. A line that breaks the form is reported through
 * a gtest expectation and then skipped, so parsing goes on with the next line. The caller gets
 * only the codes that parsed.
 */
#include "keyscan_client.h"

#include <charconv>

namespace kstest {

std::vector<int> logCodes(const std::string& log, int64_t from, int64_t to) {
  std::vector<int> codes;
  size_t pos = 0;
  while (pos < log.size()) {
    size_t end = log.find('\n', pos);
    EXPECT_NE(end, std::string::npos) << "last line without its line end";
    // A last line with no '\n' fails the expectation and ends the scan, so its content is never
    // parsed or counted.
    if (end == std::string::npos) break;
    const std::string line = log.substr(pos, end - pos);
    pos = end + 1;

    // "Time: (" digits ")\tCode: (" digits ")\tMessage: error"
    const std::string timeTag = "Time: (";
    const std::string codeTag = ")\tCode: (";
    const std::string tail = ")\tMessage: error";
    bool ok = line.compare(0, timeTag.size(), timeTag) == 0;
    size_t p = timeTag.size();
    int64_t time = -1;
    int code = -1;
    if (ok) {
      auto r = std::from_chars(line.data() + p, line.data() + line.size(), time);
      // A field needs at least one digit: from_chars leaves ptr at the start when it reads none,
      // as in "Time: ()\t...".
      ok = r.ec == std::errc() && r.ptr != line.data() + p;
      p = r.ptr - line.data();
    }
    ok = ok && line.compare(p, codeTag.size(), codeTag) == 0;
    if (ok) {
      p += codeTag.size();
      auto r = std::from_chars(line.data() + p, line.data() + line.size(), code);
      ok = r.ec == std::errc() && r.ptr != line.data() + p;
      p = r.ptr - line.data();
    }
    // Comparing the whole rest with tail rejects any bytes after "error".
    ok = ok && line.substr(p) == tail;
    EXPECT_TRUE(ok) << "malformed log line: " << line;
    if (!ok) continue;
    // Both bounds are inclusive, so a time equal to from or to passes.
    EXPECT_GE(time, from) << line;
    EXPECT_LE(time, to) << line;
    // The exact bytes once more, rebuilt from the parsed fields.
    EXPECT_EQ(line, "Time: (" + std::to_string(time) + ")\tCode: (" + std::to_string(code) +
                        ")\tMessage: error");
    codes.push_back(code);
  }
  return codes;
}

}  // namespace kstest
