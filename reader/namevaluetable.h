// Vellum::NameValueTable: Reader's owner of the NameValueTable it hands out
// (vellum/records.h). It adds no fields, so a pointer to it is a pointer to the
// structure clients read. Names and values are malloc'ed copies freed with the table.
#pragma once

#include <string_view>

#include "vellum/records.h"

namespace Vellum {

// The decimal value of text: leading white space skipped, an optional sign, then
// digits up to the first other character. 0 for null or no digits; the value wraps
// to 32 bits.
int decimalValue(const char* text);

class NameValueTable : public ::NameValueTable {
 public:
  NameValueTable() : ::NameValueTable{0, nullptr, nullptr} {}
  ~NameValueTable();
  NameValueTable(const NameValueTable&) = delete;
  NameValueTable& operator=(const NameValueTable&) = delete;

  // Replaces the value of name in place, or appends the entry. An empty value is
  // stored as null. Throws std::bad_alloc, leaving the table as it was.
  void set(std::string_view name, std::string_view value);
  // Index of the entry, or -1. Case-sensitive.
  int find(std::string_view name) const;
  // The value, or null when absent or empty.
  const char* get(std::string_view name) const;
  // decimalValue of the value; 0 when absent.
  int getInt(std::string_view name) const;
};

}  // namespace Vellum
