// Arbitrary bytes as a word for the morphology of the build's zal.mcr: no crash, and
// whatever comes back is a non-empty word of valid UTF-8 other than the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mcr/morphology.h"
#include "text/recode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto morphology = mcr::TMorphology::open(LEXARO_BIN_DIR "/zal.mcr");
  if (!morphology) __builtin_trap();
  std::string_view word(reinterpret_cast<const char*>(data), size);
  auto form = morphology->normalize(word);
  if (form && (form->empty() || *form == word || !text::isValidUtf8(*form))) __builtin_trap();
  return 0;
}
