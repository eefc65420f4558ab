// Locale ids as the settings files store them: the Windows numbers (1033 English,
// 1049 Russian, ...), each with its three-letter language abbreviation (ENU, RUS, ...),
// which names language files, and the QLocale it stands for.
#pragma once

#include <QLocale>
#include <QString>
#include <vector>

struct TLocaleId {
  int id;
  const char* abbreviation;  // three letters, upper case
  QLocale::Language language;
  QLocale::Territory territory;
};

// Every locale id known here, primary locale of each language first.
const std::vector<TLocaleId>& knownLocaleIds();

// The entry of id, or null when id is not known here.
const TLocaleId* findLocaleId(int id);

// The id of the locale (its language and territory, else its language alone); 1033 for
// a language not known here, and for the C locale.
int localeIdOf(const QLocale& locale);

inline constexpr int englishLocaleId = 1033;
