// The exported functions of mcr.so (contract in vellum/mcr.h).
#include "vellum/mcr.h"

#include <optional>
#include <string>

#include "mcr/morphology.h"
#include "vellum/export.h"

namespace {

// Owns the morphology and keeps the latest form in result, so the pointer mcr_normalize returns
// stays valid until the next call on the same handle or mcr_close.
struct Handle {
  std::unique_ptr<mcr::TMorphology> morphology;
  std::string result;
};

}  // namespace

VELLUM_EXPORT void* mcr_open(const char* dictFile) {
  try {
    // A null or empty name gives no handle before any file is opened.
    if (!dictFile || !*dictFile) return nullptr;
    auto morphology = mcr::TMorphology::open(dictFile);
    if (!morphology) return nullptr;
    return new Handle{std::move(morphology), {}};
  } catch (...) {
    return nullptr;
  }
}

// Any failure, or a word with no other dictionary form, gives null and leaves the previous result
// untouched.
VELLUM_EXPORT const char* mcr_normalize(void* handle, const char* word) {
  try {
    if (!handle || !word) return nullptr;
    auto* h = static_cast<Handle*>(handle);
    std::optional<std::string> form = h->morphology->normalize(word);
    if (!form) return nullptr;
    h->result = std::move(*form);
    return h->result.c_str();
  } catch (...) {
    return nullptr;
  }
}

VELLUM_EXPORT void mcr_close(void* handle) {
  try {
    // Deleting a null pointer does nothing, so mcr_close(nullptr) is harmless.
    delete static_cast<Handle*>(handle);
  } catch (...) {
  }
}
