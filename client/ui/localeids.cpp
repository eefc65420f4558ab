/*
 * Holds a fixed table of Windows locale numbers with their three-letter abbreviations and QLocale
 * language and territory. Two lookups work over it: one by number, and one from a QLocale. Both
 * scan the table in order, so when only the language matches, the first row of that language wins.
 * The table therefore lists each language's primary territory first.
 */
#include "client/ui/localeids.h"

const std::vector<TLocaleId>& knownLocaleIds() {
  using L = QLocale;
  // Built once on the first call as a function-local static and kept for the program's lifetime,
  // so pointers handed out by findLocaleId stay valid. Catalan, Basque and Galician share Spain's
  // territory with ESN but differ in language, so lookups keep them apart.
  static const std::vector<TLocaleId> ids = {
      {1033, "ENU", L::English, L::UnitedStates}, {2057, "ENG", L::English, L::UnitedKingdom},
      {3081, "ENA", L::English, L::Australia},    {4105, "ENC", L::English, L::Canada},
      {1049, "RUS", L::Russian, L::Russia},       {1058, "UKR", L::Ukrainian, L::Ukraine},
      {1059, "BEL", L::Belarusian, L::Belarus},   {1031, "DEU", L::German, L::Germany},
      {3079, "DEA", L::German, L::Austria},       {2055, "DES", L::German, L::Switzerland},
      {1036, "FRA", L::French, L::France},        {2060, "FRB", L::French, L::Belgium},
      {3084, "FRC", L::French, L::Canada},        {3082, "ESN", L::Spanish, L::Spain},
      {2058, "ESM", L::Spanish, L::Mexico},       {1040, "ITA", L::Italian, L::Italy},
      {1046, "PTB", L::Portuguese, L::Brazil},    {2070, "PTG", L::Portuguese, L::Portugal},
      {1043, "NLD", L::Dutch, L::Netherlands},    {1045, "PLK", L::Polish, L::Poland},
      {1029, "CSY", L::Czech, L::CzechRepublic},  {1051, "SKY", L::Slovak, L::Slovakia},
      {1060, "SLV", L::Slovenian, L::Slovenia},   {1050, "HRV", L::Croatian, L::Croatia},
      {1026, "BGR", L::Bulgarian, L::Bulgaria},   {1048, "ROM", L::Romanian, L::Romania},
      {1038, "HUN", L::Hungarian, L::Hungary},    {1053, "SVE", L::Swedish, L::Sweden},
      {1030, "DAN", L::Danish, L::Denmark},       {1044, "NOR", L::NorwegianBokmal, L::Norway},
      {1035, "FIN", L::Finnish, L::Finland},      {1039, "ISL", L::Icelandic, L::Iceland},
      {1061, "ETI", L::Estonian, L::Estonia},     {1062, "LVI", L::Latvian, L::Latvia},
      {1063, "LTH", L::Lithuanian, L::Lithuania}, {1032, "ELL", L::Greek, L::Greece},
      {1055, "TRK", L::Turkish, L::Turkey},       {1087, "KKZ", L::Kazakh, L::Kazakhstan},
      {1037, "HEB", L::Hebrew, L::Israel},        {1025, "ARA", L::Arabic, L::SaudiArabia},
      {1065, "FAR", L::Persian, L::Iran},         {1081, "HIN", L::Hindi, L::India},
      {1054, "THA", L::Thai, L::Thailand},        {1066, "VIT", L::Vietnamese, L::Vietnam},
      {1057, "IND", L::Indonesian, L::Indonesia}, {1041, "JPN", L::Japanese, L::Japan},
      {1042, "KOR", L::Korean, L::SouthKorea},    {2052, "CHS", L::Chinese, L::China},
      {1028, "CHT", L::Chinese, L::Taiwan},       {1027, "CAT", L::Catalan, L::Spain},
      {1069, "EUQ", L::Basque, L::Spain},         {1110, "GLC", L::Galician, L::Spain},
  };
  return ids;
}

// Linear scan; returns null for numbers absent from the table, such as -1.
const TLocaleId* findLocaleId(int id) {
  for (const TLocaleId& e : knownLocaleIds())
    if (e.id == id) return &e;
  return nullptr;
}

int localeIdOf(const QLocale& locale) {
  const TLocaleId* sameLanguage = nullptr;
  for (const TLocaleId& e : knownLocaleIds()) {
    if (e.language != locale.language()) continue;
    // An exact language-and-territory match returns at once; otherwise the first row of the
    // language is remembered. Example: German in Austria gives 3079, while German in Liechtenstein
    // has no exact row and falls back to 1031, the first German row.
    if (e.territory == locale.territory()) return e.id;
    if (!sameLanguage) sameLanguage = &e;
  }
  // A language with no row, including the C locale's, ends here as English.
  return sameLanguage ? sameLanguage->id : englishLocaleId;
}
