// Addresses: text put into a URL.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends text percent-encoded: every byte outside A-Z a-z 0-9 - . _ ~ as %XX.
void appendPercentEncoded(std::string& out, std::string_view text);

}  // namespace text
