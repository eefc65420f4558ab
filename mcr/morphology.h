// The morphology behind mcr.so's exports (contract in vellum/mcr.h).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mcr {

class TMorphology {
 public:
  // Null when the file cannot be read or no source in it loads.
  static std::unique_ptr<TMorphology> open(const std::filesystem::path& dictFile);
  ~TMorphology();

  // The dictionary form, or nothing (see vellum/mcr.h).
  std::optional<std::string> normalize(std::string_view word) const;

  // Longer words are refused before any source sees them.
  static constexpr size_t maxWordBytes = 100;

  // One source named by the dictionary file.
  struct Source;

 private:
  TMorphology() = default;
  std::vector<std::unique_ptr<Source>> sources_;
};

}  // namespace mcr
