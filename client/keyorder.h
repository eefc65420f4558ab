// The order of keys in the main window's key list, without Qt: the language's collation
// with letter case ignored (ICU at secondary strength, punctuation not ignored), keys the
// collation cannot tell apart ordered by their case-folded text, then by their UTF-16
// code units. Keys whose case-folded texts are equal are the same key. Keys are UTF-8;
// bytes that are not UTF-8 count as U+FFFD.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TKeyOrder {
 public:
  // language: "en", "ru", "ru_RU.UTF-8" and the like; empty, "C" and "POSIX" mean English.
  explicit TKeyOrder(std::string_view language = {});
  ~TKeyOrder();
  TKeyOrder(const TKeyOrder&) = delete;
  TKeyOrder& operator=(const TKeyOrder&) = delete;

  // Below zero, zero or above zero as a sorts before, as or after b.
  int compare(std::string_view a, std::string_view b) const;
  // keys sorted, each key once: of keys equal ignoring letter case the first given stays.
  std::vector<std::string> sortedUnique(std::vector<std::string> keys) const;

  // The collation language of the environment: LC_ALL, LC_COLLATE or LANG, the first set.
  static std::string environmentLanguage();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};
