// Record texts come from dictionaries made elsewhere: any bytes must convert, every
// line must be indented and non-empty, and nothing may be read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/plaintext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string out = "x";
  int lines = text::appendPlainText(out, {reinterpret_cast<const char*>(data), size}, "> ");
  int seen = 0;
  for (size_t at = 1; at < out.size();) {
    size_t lf = out.find('\n', at);
    if (lf == std::string::npos || out.compare(at, 2, "> ") != 0 || lf - at <= 2) std::abort();
    at = lf + 1;
    ++seen;
  }
  if (seen != lines) std::abort();
  return 0;
}
