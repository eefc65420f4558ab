#include "treeconf/format.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace treeconf {

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kEndOfText = '\x1A';
constexpr char kDataMark = '@';
constexpr size_t kCountChars = 15;

// The bytes as a text-mode read sees them: CR LF as LF, nothing from 0x1A on.
std::string textModeBytes(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == kEndOfText) break;
    if (c == kCr && i + 1 < raw.size() && raw[i + 1] == kLf) {
      out.push_back(kLf);
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Appends occurrences to one list, finding names through a hash instead of a scan, so
// that reading a file with many names takes linear time. Names are views into the
// nodes, which do not move.
class ListBuilder {
 public:
  explicit ListBuilder(NameList& list) : list_(list) {
    for (size_t i = 0; i < list.size(); ++i) positions_.emplace(list[i].front()->name, i);
  }

  SettingsNode& append(std::string_view name) {
    auto node = std::make_unique<SettingsNode>();
    node->name.assign(name.data(), name.size());
    SettingsNode& added = *node;
    auto found = positions_.find(name);
    if (found != positions_.end()) {
      list_[found->second].push_back(std::move(node));
    } else {
      positions_.emplace(added.name, list_.size());
      list_.emplace_back().push_back(std::move(node));
    }
    return added;
  }

 private:
  NameList& list_;
  std::unordered_map<std::string_view, size_t> positions_;
};

class Parser {
 public:
  Parser(std::string_view text, SettingsTree& tree) : s_(text), sections_(tree.sectionList()) {}

  void run() {
    pos_ = s_.find('[');
    while (pos_ < s_.size()) {
      readHeader();
      while (pos_ < s_.size() && s_[pos_] != '[') readLine();
    }
  }

 private:
  bool atEnd() const { return pos_ >= s_.size(); }

  // After the line's remaining bytes and its LF, or at the end.
  void skipLine() {
    size_t lf = s_.find(kLf, pos_);
    pos_ = lf == std::string_view::npos ? s_.size() : lf + 1;
  }

  // Up to the first of stops, or the end; pos_ is left on the stop byte.
  std::string_view takeUntil(std::string_view stops) {
    size_t end = s_.find_first_of(stops, pos_);
    if (end == std::string_view::npos) end = s_.size();
    std::string_view taken = s_.substr(pos_, end - pos_);
    pos_ = end;
    return taken;
  }

  void readHeader() {
    ++pos_;  // '['
    std::string_view name = takeUntil("]");
    SettingsNode& section = sections_.append(name);
    items_.emplace(section.items);
    if (!atEnd()) skipLine();
  }

  void readLine() {
    if (s_[pos_] == kLf) {
      ++pos_;
      return;
    }
    bool data = s_[pos_] == kDataMark;
    std::string_view name = takeUntil("=\n");
    SettingsNode& item = items_->append(name);
    if (atEnd()) return;
    if (s_[pos_] == kLf) {
      ++pos_;
      return;
    }
    ++pos_;  // '='
    if (data) {
      readData(item);
    } else {
      std::string_view text = takeUntil("\n");
      if (!atEnd()) ++pos_;
      // Stored with a NUL that the size counts.
      if (!text.empty()) storeText(item, text);
    }
  }

  static void storeText(SettingsNode& item, std::string_view text) {
    if (text.size() >= static_cast<size_t>(INT_MAX)) text = text.substr(0, INT_MAX - 1);
    std::string withNul(text);
    withNul.push_back('\0');
    item.setValue(withNul.data(), static_cast<int>(withNul.size()));
  }

  void readData(SettingsNode& item) {
    while (!atEnd() && isSpace(s_[pos_])) ++pos_;
    if (atEnd()) return;
    bool valid = false;
    int64_t count = readCount(valid);
    if (!valid) {
      // Nothing tells how many bytes follow: give up on this line only.
      skipLine();
      return;
    }
    if (!atEnd()) ++pos_;  // the space after the count
    size_t available = s_.size() - pos_;
    size_t taken = 0;
    if (count > 0) {
      taken = static_cast<uint64_t>(count) < available ? static_cast<size_t>(count) : available;
      if (taken > static_cast<size_t>(INT_MAX)) taken = INT_MAX;
    }
    if (taken > 0) item.setValue(s_.data() + pos_, static_cast<int>(taken));
    pos_ += taken;
    if (!atEnd()) ++pos_;  // the LF after the value
  }

  // An optionally signed integer in the base its prefix gives, from at most 15 bytes.
  // Leaves pos_ after what it used; valid stays false when no digit came after the sign,
  // with pos_ after the sign.
  int64_t readCount(bool& valid) {
    size_t limit = pos_ + kCountChars < s_.size() ? pos_ + kCountChars : s_.size();
    bool negative = false;
    if (pos_ < limit && (s_[pos_] == '+' || s_[pos_] == '-')) negative = s_[pos_++] == '-';
    int base = 10;
    if (pos_ < limit && s_[pos_] == '0') {
      base = 8;
      valid = true;
      ++pos_;
      if (pos_ + 1 < limit && (s_[pos_] == 'x' || s_[pos_] == 'X') &&
          digitValue(s_[pos_ + 1]) < 16) {
        base = 16;
        ++pos_;
      }
    }
    // Saturates well above any count a file can satisfy.
    constexpr int64_t kCap = int64_t{1} << 40;
    int64_t value = 0;
    while (pos_ < limit && digitValue(s_[pos_]) < base) {
      valid = true;
      value = value * base + digitValue(s_[pos_++]);
      if (value > kCap) value = kCap;
    }
    return negative ? -value : value;
  }

  std::string_view s_;
  ListBuilder sections_;
  std::optional<ListBuilder> items_;  // of the section being read
  size_t pos_ = 0;
};

// Appends bytes with every LF as CR LF.
void put(std::string& out, std::string_view bytes) {
  size_t start = 0;
  for (size_t lf = bytes.find(kLf); lf != std::string_view::npos; lf = bytes.find(kLf, start)) {
    out.append(bytes.data() + start, lf - start);
    out.append("\r\n");
    start = lf + 1;
  }
  out.append(bytes.data() + start, bytes.size() - start);
}

void writeItem(std::string& out, const SettingsNode& item) {
  put(out, item.name);
  if (item.value != nullptr) {
    out.push_back('=');
    std::string_view value(item.value.get(), static_cast<size_t>(item.size));
    if (!item.name.empty() && item.name[0] == kDataMark) {
      ValueBytes digits = ValueBytes::number(item.size);
      out.append(digits.data(), static_cast<size_t>(digits.size() - 1));
      out.push_back(' ');
    } else {
      value = value.substr(0, value.find('\0'));
    }
    put(out, value);
  }
  out.append("\r\n");
}

}  // namespace

bool sectionNameFits(std::string_view name) {
  return name.find_first_of(std::string_view("]\n\x1A", 3)) == std::string_view::npos;
}

bool itemFits(std::string_view name, const char* bytes, int size) {
  if (name.find_first_of(std::string_view("=\n\x1A", 3)) != std::string_view::npos) return false;
  if (!name.empty() && name[0] == '[') return false;
  if (bytes == nullptr || size <= 0) return true;
  std::string_view value(bytes, static_cast<size_t>(size));
  if (name.empty() || name[0] != kDataMark) {
    // Written up to the first NUL; what follows is not read back in any case.
    value = value.substr(0, value.find('\0'));
    if (value.find(kLf) != std::string_view::npos) return false;
  }
  return value.find(kEndOfText) == std::string_view::npos;
}

void readTree(std::string_view file, SettingsTree& tree) {
  std::string text = textModeBytes(file);
  Parser(text, tree).run();
}

std::string writeTree(const SettingsTree& tree) {
  std::string out;
  for (const Occurrences& sections : tree.sections()) {
    for (const auto& section : sections) {
      out.push_back('[');
      put(out, section->name);
      out.append("]\r\n");
      for (const Occurrences& items : section->items) {
        for (const auto& item : items) writeItem(out, *item);
      }
      out.append("\r\n");
    }
  }
  return out;
}

}  // namespace treeconf
