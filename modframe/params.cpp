/*
 * Keeps named parameter values as owned byte copies in a flat list searched by exact name, next to
 * a second list of per-name handlers. setParam is the only writer: setInt and setStr go through
 * it, and it replaces or appends the entry before passing the call to the handler of that name.
 * Every reader goes through find and reads the stored bytes in place. params() gives the module's
 * single registry, built on its first call.
 */
#include "modframe/params.h"

#include <cstring>

namespace modframe {

const ParamRegistry::Entry* ParamRegistry::find(const char* name) const {
  if (!name) return nullptr;
  for (const auto& e : entries_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

bool ParamRegistry::isParam(const char* name) const { return find(name) != nullptr; }

int32_t ParamRegistry::getInt(const char* name) const {
  const Entry* e = find(name);
  if (!e) return 0;
  int32_t v;
  // Every stored value has at least four bytes, so this read stays inside the buffer; a shorter
  // value reads with zero bytes filling the rest.
  std::memcpy(&v, e->value.data(), sizeof v);
  return v;
}

const char* ParamRegistry::getStr(const char* name) const {
  const Entry* e = find(name);
  return e ? e->value.data() : nullptr;
}

const void* ParamRegistry::getParam(const char* name) const { return getStr(name); }

int ParamRegistry::setParam(const char* name, const void* bytes, int length) {
  if (!name) return -1;
  // A negative length, or a null buffer with a positive length, is stored as an empty value rather
  // than rejected.
  if (length < 0 || (!bytes && length > 0)) length = 0;
  auto* e = const_cast<Entry*>(find(name));
  if (!e) {
    entries_.push_back(Entry{name, {}, 0});
    e = &entries_.back();
  }
  std::vector<char> value(static_cast<size_t>(length) + 4, 0);
  if (length > 0) std::memcpy(value.data(), bytes, static_cast<size_t>(length));
  e->value = std::move(value);
  e->length = length;
  // The value is stored before the handler runs, so a handler can already read it back; without a
  // matching handler the value stays and -1 is returned.
  for (const auto& [hname, handler] : handlers_) {
    if (hname == name) return handler(name, bytes, length);
  }
  return -1;
}

int ParamRegistry::setInt(const char* name, int32_t value) {
  return setParam(name, &value, sizeof value);
}

int ParamRegistry::setStr(const char* name, const char* text) {
  if (!text) return setParam(name, nullptr, 0);
  // The length counts the terminator: "abc" is stored as 4 bytes.
  return setParam(name, text, static_cast<int>(std::strlen(text)) + 1);
}

void ParamRegistry::setHandler(const char* name, ParamHandler handler) {
  if (!name) return;
  for (auto& h : handlers_) {
    if (h.first == name) {
      h.second = handler;
      return;
    }
  }
  handlers_.emplace_back(name, handler);
}

ParamRegistry& params() {
  static ParamRegistry registry;
  return registry;
}

}  // namespace modframe
