// Language data: one language's letter cases as a 256-entry table over bytes.
//
// File format (text, one entry a line, read as bytes):
//   XX YY      the byte XX (hexadecimal, one or two digits, either letter case) has
//              the upper case YY; both sides are bytes 00..FF
//   # ...      a comment; everything from '#' to the end of the line is ignored
//   blank lines, and spaces, tabs and carriage returns around and between the
//   fields, are ignored
// Bytes that no line names are their own upper case. A byte that is the upper case of
// another must not itself be mapped to a third byte (folding must be idempotent:
// toUpper of an upper-case letter is that letter), and a byte may be listed twice only
// with the same upper case. Several bytes may share one upper case (a final and a
// medial form); the first of them listed is the upper case's lower case.
// Anything else (another token, a value above FF, a NUL byte, a conflicting entry, a
// file over 64 KiB) makes the whole file malformed: no data at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace Glossa {

class TLangData {
 public:
  // The table of the ASCII letters alone: what a missing language data stands for.
  static const TLangData& ascii();

  // Parses the text of a language data file; null when it is malformed.
  static std::unique_ptr<TLangData> parse(std::string_view text);

  uint8_t upper(int byte) const { return upper_[byte & 0xFF]; }
  uint8_t lower(int byte) const { return lower_[byte & 0xFF]; }

 private:
  TLangData();
  // Records that byte folds to up (byte is not yet listed).
  void map(int byte, int up);
  // False when some byte folds to a byte that folds further.
  bool idempotent() const;

  uint8_t upper_[256];
  uint8_t lower_[256];
};

}  // namespace Glossa
