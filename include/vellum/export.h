// What every export file of an engine library shares: the export macro (libraries
// build with -fvisibility=hidden and mark only the names of their interface) and the
// guard that keeps exceptions inside the library.
#pragma once

#ifdef __cplusplus
#define VELLUM_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define VELLUM_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#include <type_traits>

namespace Vellum {

// Runs an export's body and returns its result, or failure when anything is thrown:
// no exception crosses the library boundary.
template <typename F>
std::invoke_result_t<F&> guarded(std::invoke_result_t<F&> failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace Vellum
#endif
