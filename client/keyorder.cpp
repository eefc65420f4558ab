/*
 * Compares UTF-8 keys with an ICU collator that each TKeyOrder opens once for its language and
 * owns through TImpl; the collator's verdict decides first, then the case-folded UTF-16 text, then
 * the raw UTF-16 code units. compare converts both keys on every call. sortedUnique converts each
 * key once and sorts indices, not the strings, so keys can be moved out afterwards. Its sort is
 * stable, so keys with equal folded texts end up next to each other in their given order, and only
 * the first of each run is kept.
 */
#include "client/keyorder.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

// The buffer holds one unit per input byte plus one: no UTF-8 sequence, and no substituted bad
// byte, gives more UTF-16 units than it has bytes, so the text always fits. Any failure status
// gives an empty result.
std::u16string toUtf16(std::string_view text) {
  std::u16string out(text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &length,
                       text.data(), int32_t(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? size_t(length) : 0);
  return out;
}

// Simple case folding, one code point for one, as the key list folds.
std::u16string folded(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    UChar32 c;
    // U16_NEXT advances i by one or two units, so a surrogate pair folds as one code point.
    U16_NEXT(text.data(), i, text.size(), c);
    c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    // A folded code point above U+FFFF is written back as a lead and trail surrogate pair.
    if (U_IS_BMP(c)) {
      out += char16_t(c);
    } else {
      out += char16_t(U16_LEAD(c));
      out += char16_t(U16_TRAIL(c));
    }
  }
  return out;
}

std::string collationLocale(std::string_view language) {
  // Encoding and modifier are cut off: "ru_RU.UTF-8" gives "ru_RU", and "de@euro" gives "de".
  std::string name(language.substr(0, language.find_first_of(".@")));
  if (name.empty() || name == "C" || name == "POSIX") return "en";
  return name;
}

struct TKey {
  std::u16string text;
  std::u16string folded;
};

}  // namespace

struct TKeyOrder::TImpl {
  UCollator* collator = nullptr;

  int compare(const TKey& a, const TKey& b) const {
    // At secondary strength, case alone never makes keys differ. "Dom" and "dom" are equal here
    // and also fold to the same "dom"; the last step then puts "Dom" first, because 'D' (0x44) is
    // below 'd' (0x64).
    const UCollationResult c = ucol_strcoll(
        collator, reinterpret_cast<const UChar*>(a.text.data()), int32_t(a.text.size()),
        reinterpret_cast<const UChar*>(b.text.data()), int32_t(b.text.size()));
    if (c != UCOL_EQUAL) return c == UCOL_LESS ? -1 : 1;
    if (int f = a.folded.compare(b.folded)) return f;
    return a.text.compare(b.text);
  }
};

TKeyOrder::TKeyOrder(std::string_view language) : Impl(std::make_unique<TImpl>()) {
  UErrorCode status = U_ZERO_ERROR;
  Impl->collator = ucol_open(collationLocale(language).c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    // When the language's collator cannot be opened, the root collation ("") is used instead.
    Impl->collator = ucol_open("", &status);
  }
  // ICU calls do nothing when given a failing status, so the status is reset before the attributes
  // are set.
  status = U_ZERO_ERROR;
  ucol_setAttribute(Impl->collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
  ucol_setAttribute(Impl->collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
  ucol_setAttribute(Impl->collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
  // Spaces and punctuation are compared like letters instead of being skipped.
  ucol_setAttribute(Impl->collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
}

TKeyOrder::~TKeyOrder() {
  if (Impl->collator) ucol_close(Impl->collator);
}

int TKeyOrder::compare(std::string_view a, std::string_view b) const {
  const std::u16string ua = toUtf16(a), ub = toUtf16(b);
  return Impl->compare({ua, folded(ua)}, {ub, folded(ub)});
}

std::vector<std::string> TKeyOrder::sortedUnique(std::vector<std::string> keys) const {
  std::vector<TKey> converted;
  converted.reserve(keys.size());
  for (const std::string& k : keys) {
    std::u16string text = toUtf16(k);
    std::u16string f = folded(text);
    converted.push_back({std::move(text), std::move(f)});
  }
  std::vector<size_t> at(keys.size());
  std::iota(at.begin(), at.end(), size_t(0));
  // Equal folded texts sort together; stable keeps the first given ahead of the rest.
  std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) {
    const TKey &ka = converted[a], &kb = converted[b];
    // Keys with equal folded texts count as equal here, so stable_sort keeps them in input order
    // and the first given leads its run.
    if (ka.folded == kb.folded) return false;
    return Impl->compare(ka, kb) < 0;
  });
  std::vector<std::string> out;
  out.reserve(keys.size());
  // last points into converted, which is no longer resized, so the pointer stays valid through the
  // loop.
  const std::u16string* last = nullptr;
  for (size_t i : at) {
    // Example: {"dom", "Dom", "dot"} sorts to the indices 0, 1, 2. Index 1 folds like index 0 and
    // is skipped, so the result is {"dom", "dot"}.
    if (last && *last == converted[i].folded) continue;
    last = &converted[i].folded;
    out.push_back(std::move(keys[i]));
  }
  return out;
}

std::string TKeyOrder::environmentLanguage() {
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty is passed over like an unset one; when none of the three is
    // set, the result is empty and the constructor falls back to English.
    if (value && *value) return value;
  }
  return {};
}
