// The seven exported parameter functions every engine library carries.
// clang-format off: the interface first, so each definition below is checked against it
#include "vellum/params.h"
// clang-format on

#include "modframe/params.h"
#include "vellum/export.h"

using modframe::params;
using Vellum::guarded;

VELLUM_EXPORT bool isParam(const char* name) {
  return guarded(false, [&] { return params().isParam(name); });
}

VELLUM_EXPORT int getInt(const char* name) {
  return guarded(0, [&] { return int(params().getInt(name)); });
}

VELLUM_EXPORT const char* getStr(const char* name) {
  return guarded(nullptr, [&] { return params().getStr(name); });
}

VELLUM_EXPORT const void* getParam(const char* name) {
  return guarded(nullptr, [&] { return params().getParam(name); });
}

VELLUM_EXPORT int setParam(const char* name, const void* bytes, int length) {
  return guarded(-1, [&] { return params().setParam(name, bytes, length); });
}

VELLUM_EXPORT int setInt(const char* name, int value) {
  return guarded(-1, [&] { return params().setInt(name, value); });
}

VELLUM_EXPORT int setStr(const char* name, const char* text) {
  return guarded(-1, [&] { return params().setStr(name, text); });
}
