/*
 * Parses the text of a language data file into two 256-byte tables, upper_ and lower_, which start
 * with every byte as its own case. parse cuts the text at '\n' and drops everything from '#'. It
 * reads two fields per line with readByte and hands each new byte to map, which records its upper
 * case and lower case. After the last line, idempotent refuses any table in which folding takes
 * two steps. ascii() builds the ASCII-only table once.
 */
#include "glossa/langdata.h"

namespace Glossa {
namespace {

// 64 * 1024 = 65536 bytes; a longer text is refused before any line is read.
constexpr size_t maxFileSize = 64 * 1024;

// '\n' is absent because lines are split on it first; '\v' and '\f' do not separate fields.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One or two hexadecimal digits at pos, followed by a space or the end of the line.
int readByte(std::string_view line, size_t& pos) {
  while (pos < line.size() && isSpace(line[pos])) ++pos;
  int value = 0;
  size_t digits = 0;
  for (; pos < line.size() && !isSpace(line[pos]); ++pos, ++digits) {
    int d = hexDigit(line[pos]);
    // A third digit fails: "061" reads 0 and 6, then rejects 1, so value stays at most 0xFF.
    if (d < 0 || digits == 2) return -1;
    value = value * 16 + d;
  }
  // An empty field, such as the missing second one in "61", gives -1.
  return digits == 0 ? -1 : value;
}

}  // namespace

TLangData::TLangData() {
  for (int i = 0; i < 256; ++i) upper_[i] = lower_[i] = static_cast<uint8_t>(i);
}

const TLangData& TLangData::ascii() {
  // Built at the first call and shared after it.
  static const TLangData table = [] {
    TLangData t;
    for (int c = 'a'; c <= 'z'; ++c) t.map(c, c - 'a' + 'A');
    return t;
  }();
  return table;
}

void TLangData::map(int byte, int up) {
  upper_[byte] = static_cast<uint8_t>(up);
  // The first byte that folds to up is up's lower case.
  if (byte != up && lower_[up] == up) lower_[up] = static_cast<uint8_t>(byte);
}

bool TLangData::idempotent() const {
  for (int i = 0; i < 256; ++i) {
    // With 61→41 and 41→30, upper_[upper_[0x61]] is 0x30, not 0x41.
    if (upper_[upper_[i]] != upper_[i]) return false;
  }
  return true;
}

std::unique_ptr<TLangData> TLangData::parse(std::string_view text) {
  if (text.size() > maxFileSize || text.find('\0') != std::string_view::npos) return nullptr;
  std::unique_ptr<TLangData> data(new TLangData);
  bool listed[256] = {};
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without '\n' is taken whole, and the loop then ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = line.substr(0, line.find('#'));
    size_t pos = 0;
    while (pos < line.size() && isSpace(line[pos])) ++pos;
    if (pos == line.size()) continue;
    int byte = readByte(line, pos);
    int up = readByte(line, pos);
    while (pos < line.size() && isSpace(line[pos])) ++pos;
    if (byte < 0 || up < 0 || pos != line.size()) return nullptr;
    // A repeated byte must keep its first upper case; a matching repeat changes nothing.
    if (listed[byte]) {
      if (data->upper_[byte] != up) return nullptr;
      continue;
    }
    listed[byte] = true;
    data->map(byte, up);
  }
  if (!data->idempotent()) return nullptr;
  return data;
}

}  // namespace Glossa
