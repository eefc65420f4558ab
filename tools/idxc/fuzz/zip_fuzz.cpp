// Feeds arbitrary bytes to idxc's zip reader as a dictionary's media archive; every
// member it hands out is read to its last byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/idxc/source.h"
#include "tools/idxc/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view archive(reinterpret_cast<const char*>(data), size);
  try {
    uint64_t sum = 0;
    idxc::readZip(archive, "fuzz.zip", uint64_t{16} << 20,
                  [&](const std::string& name, std::string_view bytes) {
                    sum += name.size();
                    for (char c : bytes) sum += static_cast<uint8_t>(c);
                  });
    volatile uint64_t keep = sum;
    (void)keep;
  } catch (const idxc::InputError&) {
  }
  return 0;
}
