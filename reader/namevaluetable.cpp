/*
 * Implements NameValueTable over two parallel malloc'ed arrays of malloc'ed strings, indexed alike
 * and sized by count, with lookups by linear scan. decimalValue reads numbers from its values.
 */
#include "reader/namevaluetable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Vellum {
namespace {

char* copyText(std::string_view text) {
  char* p = static_cast<char*>(std::malloc(text.size() + 1));
  if (!p) throw std::bad_alloc();
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = 0;
  return p;
}

// Matches isspace in the C locale: space, and tab through carriage return.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int decimalValue(const char* text) {
  if (!text) return 0;
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;
  // Accumulating unsigned makes overflow wrap rather than be undefined. For example, "  -42x"
  // gives 42, then 0u - 42, which converts back to -42.
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + uint32_t(*text - '0');
  return static_cast<int>(negative ? 0u - value : value);
}

NameValueTable::~NameValueTable() {
  for (int32_t i = 0; i < count; ++i) {
    std::free(names[i]);
    std::free(values[i]);
  }
  std::free(names);
  std::free(values);
}

int NameValueTable::find(std::string_view name) const {
  for (int32_t i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return -1;
}

void NameValueTable::set(std::string_view name, std::string_view value) {
  // The value is copied before anything changes, so a failed copy leaves the table untouched.
  char* v = value.empty() ? nullptr : copyText(value);
  int at = find(name);
  if (at >= 0) {
    std::free(values[at]);
    values[at] = v;
    return;
  }
  char* n = nullptr;
  try {
    n = copyText(name);
    const size_t bytes = sizeof(char*) * (size_t(count) + 1);
    // Grow both arrays before counting the entry, so a failure leaves the table whole.
    auto** grownNames = static_cast<char**>(std::realloc(names, bytes));
    if (!grownNames) throw std::bad_alloc();
    names = grownNames;
    // If this realloc fails, names has already grown but count has not, so the table stays valid.
    auto** grownValues = static_cast<char**>(std::realloc(values, bytes));
    if (!grownValues) throw std::bad_alloc();
    values = grownValues;
  } catch (...) {
    std::free(n);
    std::free(v);
    throw;
  }
  names[count] = n;
  values[count] = v;
  ++count;
}

const char* NameValueTable::get(std::string_view name) const {
  int at = find(name);
  return at >= 0 ? values[at] : nullptr;
}

int NameValueTable::getInt(std::string_view name) const { return decimalValue(get(name)); }

}  // namespace Vellum
