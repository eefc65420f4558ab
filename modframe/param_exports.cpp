// The seven exported parameter functions every engine library carries.
#include "modframe/params.h"
#include "vellum/export.h"

using modframe::params;

VELLUM_EXPORT bool isParam(const char* name) {
  try {
    return params().isParam(name);
  } catch (...) {
    return false;
  }
}

VELLUM_EXPORT int getInt(const char* name) {
  try {
    return params().getInt(name);
  } catch (...) {
    return 0;
  }
}

VELLUM_EXPORT const char* getStr(const char* name) {
  try {
    return params().getStr(name);
  } catch (...) {
    return nullptr;
  }
}

VELLUM_EXPORT const void* getParam(const char* name) {
  try {
    return params().getParam(name);
  } catch (...) {
    return nullptr;
  }
}

VELLUM_EXPORT int setParam(const char* name, const void* bytes, int length) {
  try {
    return params().setParam(name, bytes, length);
  } catch (...) {
    return -1;
  }
}

VELLUM_EXPORT int setInt(const char* name, int value) {
  try {
    return params().setInt(name, value);
  } catch (...) {
    return -1;
  }
}

VELLUM_EXPORT int setStr(const char* name, const char* text) {
  try {
    return params().setStr(name, text);
  } catch (...) {
    return -1;
  }
}
