// The hint window's page: one record as an HTML file, with Windows line ends.
//
//   <html><head><title>KEY</title>\r\n
//   <link type="text/css" rel="stylesheet" href="PROGRAMDIR record.css"/>\r\n
//   </head><body>\r\n
//   TEXT\r\n
//   </body></html>
//
// KEY is HTML-escaped; TEXT is the record's bytes, exactly its length, with every line
// feed written as carriage return and line feed. Qt-free.
#pragma once

#include <string>
#include <string_view>

namespace hintpage {

std::string page(std::string_view key, std::string_view text, std::string_view programDir);

// A new file named "vlr<hex>.tmp" in dir, private to the user, holding page(...).
// Its path, or empty when no file could be made or written (a file made but not
// written is removed); *error then says what failed, in one line.
std::string write(const std::string& dir, std::string_view key, std::string_view text,
                  std::string_view programDir, std::string* error = nullptr);

}  // namespace hintpage
