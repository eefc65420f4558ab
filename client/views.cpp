/*
 * Lookups on TParams and cursor walks on TRecordSet and TResult, read directly in Reader's memory.
 * First and Next share the Cursor field, so calling First again restarts a walk.
 */
#include "client/views.h"

#include <cstring>

int TParams::IndexOf(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < count; ++i) {
    // Null names are skipped rather than compared.
    if (names[i] && std::strcmp(names[i], name) == 0) return i;
  }
  return -1;
}

const char* TParams::NameAt(int i) const { return i >= 0 && i < count ? names[i] : nullptr; }

const char* TParams::ValueAt(int i) const { return i >= 0 && i < count ? values[i] : nullptr; }

// An absent name gives -1, which ValueAt turns into null.
const char* TParams::Value(const char* name) const { return ValueAt(IndexOf(name)); }

const IndexRecord* TRecordSet::First() {
  Cursor = 1;
  return At(0);
}

const IndexRecord* TRecordSet::Next() {
  const IndexRecord* r = At(Cursor);
  if (r) ++Cursor;
  return r;
}

TRecordSet* TResult::First() {
  Cursor = 1;
  return At(0);
}

TRecordSet* TResult::Next() {
  TRecordSet* s = At(Cursor);
  if (s) ++Cursor;
  return s;
}
