// The names of a dictionary's metadata: records in search index 0 under keys of the
// form kPrefix + section + name, or kPrefix + kIndexes/kSources + n + "." + name for
// the description of index or source n. Reader hands each section out as a table
// holding the names without their section.
#pragma once

#include <string>
#include <string_view>

// Every constant is a literal, so data() is zero-terminated.
namespace Vellum::Metadata {

inline constexpr std::string_view kPrefix = "_METADATA.";

// Sections.
inline constexpr std::string_view kInfo = "INFO.";
inline constexpr std::string_view kOptions = "OPTIONS.";
inline constexpr std::string_view kStatistics = "STATISTICS.";
inline constexpr std::string_view kIndexes = "INDEXES.";
inline constexpr std::string_view kSources = "SOURCES.";

// INFO.
inline constexpr std::string_view kDictionaryName = "DictionaryName";
inline constexpr std::string_view kDictionaryInfo = "DictionaryInfo";
inline constexpr std::string_view kIconText = "IconText";
// The language of the headwords, an ISO 639-1 code ("en", "ru"): the voice that
// speaks them.
inline constexpr std::string_view kKeyLanguage = "KeyLanguage";
// OPTIONS.: "1" makes the index case-sensitive; the language data file for folding.
inline constexpr std::string_view kCaseSensitive = "CaseSensitive";
inline constexpr std::string_view kLanguageFile = "LanguageFile";
// STATISTICS., and KeyCount and ArticleCount in descriptions too.
inline constexpr std::string_view kIndexCount = "IndexCount";
inline constexpr std::string_view kSourceCount = "SourceCount";
// Record entries carry 16-bit index and source numbers, so no description past this
// many can ever be selected; Reader cuts a larger count in a damaged file here instead
// of building billions of tables.
inline constexpr int kMaxDescriptions = 65536;
inline constexpr std::string_view kKeyCount = "KeyCount";
inline constexpr std::string_view kArticleCount = "ArticleCount";
inline constexpr std::string_view kFullTextWordCount = "FullTextWordCount";
// Descriptions of indexes and sources; the ids are the numbers Reader adds.
inline constexpr std::string_view kIndexName = "IndexName";
inline constexpr std::string_view kSourceName = "SourceName";
inline constexpr std::string_view kSourceFile = "SourceFile";
inline constexpr std::string_view kSourceFormat = "SourceFormat";
inline constexpr std::string_view kSourceUrl = "SourceURL";
inline constexpr std::string_view kSourceInfo = "SourceInfo";
inline constexpr std::string_view kIndexId = "IndexID";
inline constexpr std::string_view kSourceId = "SourceID";

// section + name, without the prefix.
inline std::string name(std::string_view section, std::string_view name) {
  std::string out(section);
  out += name;
  return out;
}

// The full key of a metadata record.
inline std::string key(std::string_view section, std::string_view name) {
  std::string out(kPrefix);
  out += section;
  out += name;
  return out;
}

}  // namespace Vellum::Metadata
