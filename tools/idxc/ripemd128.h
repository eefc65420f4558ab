// RIPEMD-128 message digest: what the MDict key-index cipher derives its key from.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace idxc {

std::array<uint8_t, 16> ripemd128(std::string_view data);

}  // namespace idxc
