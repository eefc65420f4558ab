// Builds a tree, writes it, reads that back and checks that the second tree is the
// first one, apart from what the format cannot keep:
//   - a text value ends at its first NUL on disk (nothing left: no value);
//   - an item with an empty name and no value is written as an empty line, which the
//     reader skips (with a value it is written as "=...", which reads back).
// The tree comes from reading the input as a settings file, or, when the input starts
// with byte 1, from edits through the exported functions that the input spells out
// (see edit()): an edit that is refused must leave the tree as it was, and whatever
// was accepted must read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "treeconf/format.h"
#include "treeconf/registry.h"
#include "treeconf/tree.h"
#include "vellum/treeconf.h"

namespace {

using treeconf::SettingsTree;

struct ItemGroup {
  std::string name;
  std::vector<std::optional<std::string>> values;  // size bytes of each occurrence
  bool operator==(const ItemGroup&) const = default;
};
using Section = std::vector<ItemGroup>;
struct SectionGroup {
  std::string name;
  std::vector<Section> occurrences;
  bool operator==(const SectionGroup&) const = default;
};
using Model = std::vector<SectionGroup>;

std::optional<std::string> afterSave(const std::string& name, std::optional<std::string> value) {
  if (!value || (!name.empty() && name[0] == '@')) return value;
  std::string text = value->substr(0, value->find('\0'));
  if (text.empty()) return std::nullopt;
  return text + '\0';
}

Model model(const SettingsTree& tree, bool expectSave) {
  Model out;
  for (const auto& sections : tree.sections()) {
    SectionGroup group{sections.front()->name, {}};
    for (const auto& section : sections) {
      Section& s = group.occurrences.emplace_back();
      for (const auto& items : section->items) {
        ItemGroup g{items.front()->name, {}};
        for (const auto& item : items) {
          std::optional<std::string> v;
          if (item->value) v.emplace(item->value.get(), static_cast<size_t>(item->size));
          if (expectSave) {
            if (g.name.empty() && !v) continue;
            v = afterSave(g.name, v);
          }
          g.values.push_back(std::move(v));
        }
        if (!g.values.empty()) s.push_back(std::move(g));
      }
    }
    out.push_back(std::move(group));
  }
  return out;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "round trip: %s\n", what);
  std::abort();
}

// The input as a sequence of edits: an operation byte, then length-prefixed fields.
class Edits {
 public:
  Edits(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool more() const { return p_ < end_; }
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  std::string field() {
    size_t n = byte() % 24;
    if (n > static_cast<size_t>(end_ - p_)) n = static_cast<size_t>(end_ - p_);
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// One edit through the exports; its result.
int edit(int h, Edits& in) {
  const uint8_t op = in.byte();
  const std::string s = in.field();
  const std::string i = in.field();
  const std::string v = in.field();
  const int n = in.byte() % 3;
  const char* bytes = v.empty() ? nullptr : v.data();
  const int size = static_cast<int>(v.size());
  switch (op % 9) {
    case 0:
      return tconf_id_SetData(h, s.c_str(), i.c_str(), bytes, size);
    case 1:
      return tconf_id_SetStr(h, s.c_str(), i.c_str(), v.c_str());
    case 2:
      return tconf_id_AddSection(h, s.c_str()) >= 0 && tconf_id_SectionExists(h, s.c_str());
    case 3:
      return tconf_id_AddData(h, s.c_str(), i.c_str(), bytes, size);
    case 4:
      return tconf_id_SetDataSubItem(h, s.c_str(), i.c_str(), bytes, size, n);
    case 5:
      return tconf_id_SetDataSubSection(h, s.c_str(), i.c_str(), bytes, size, n);
    case 6:
      return tconf_id_AddStr(h, s.c_str(), i.c_str(), v.c_str());
    case 7:
      return tconf_id_SetIntSubItem(h, s.c_str(), i.c_str(), size - 12, n);
    default:
      return tconf_id_DeleteItemSubItem(h, s.c_str(), i.c_str(), n);
  }
}

const SettingsTree& editedTree(const uint8_t* data, size_t size) {
  static const int h = tconf_AddIni();
  tconf_id_Unload(h);
  const SettingsTree& tree = *treeconf::registry().find(h);
  Edits in(data, size);
  while (in.more()) {
    const std::string before = treeconf::writeTree(tree);
    if (edit(h, in) == 0 && treeconf::writeTree(tree) != before)
      fail("a refused edit changed the tree");
  }
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SettingsTree parsed;
  const bool edits = size > 0 && data[0] == 1;
  if (!edits) {
    treeconf::readTree(std::string_view(reinterpret_cast<const char*>(data), size), parsed);
  }
  const SettingsTree& first = edits ? editedTree(data + 1, size - 1) : parsed;
  std::string written = treeconf::writeTree(first);

  SettingsTree second;
  treeconf::readTree(written, second);
  if (model(second, false) != model(first, true)) fail("the tree read back differs");
  // Without losses, saving the tree read back writes the same bytes.
  std::string again = treeconf::writeTree(second);
  if (model(first, true) == model(first, false) && again != written) {
    fail("a second save writes other bytes");
  }
  SettingsTree third;
  treeconf::readTree(again, third);
  if (model(third, false) != model(second, true)) fail("the second round trip differs");
  return 0;
}
