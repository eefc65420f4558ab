// Parses arbitrary bytes as a language data file; whatever is accepted must fold in one
// step and agree with its own lower cases.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "glossa/langdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto t = Glossa::TLangData::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!t) return 0;
  for (int b = 0; b < 256; ++b) {
    int up = t->upper(b);
    if (t->upper(up) != up) __builtin_trap();
    if (up != b && t->upper(t->lower(up)) != up) __builtin_trap();
    int low = t->lower(b);
    if (low != b && t->upper(low) != b) __builtin_trap();
  }
  return 0;
}
