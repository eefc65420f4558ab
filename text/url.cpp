/*
 * Percent-encodes text byte by byte, writing each byte outside the unreserved set as '%' and two
 * upper-case hex digits, a space becoming %20.
 */
#include "text/url.h"

namespace text {

void appendPercentEncoded(std::string& out, std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

}  // namespace text
