// Reads arbitrary bytes as a settings file, writes the tree, reads that back and checks
// that the second tree is the first one, apart from what the format cannot keep:
//   - a text value ends at its first NUL on disk (nothing left: no value);
//   - an item with an empty name and no value is written as an empty line, which the
//     reader skips (with a value it is written as "=...", which reads back).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "treeconf/format.h"
#include "treeconf/tree.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SettingsTree first;
  treeconf::readTree(std::string_view(reinterpret_cast<const char*>(data), size), first);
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
