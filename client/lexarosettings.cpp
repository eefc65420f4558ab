/*
 * Maps each Lexaro.ini key to a member of TLexaroSettings, together with its kind (text, int, or
 * bool with a reading rule) and its group flags. The table is built once, on first use, and every
 * caller gets the same instance by reference. WikipediaURLFor chooses the default Wikipedia
 * address from the low bits of an interface locale id.
 */
#include "client/lexarosettings.h"

const char* TLexaroSettings::WikipediaURLFor(int localeId) {
  // The low ten bits of a locale id are its language; 0x19 is Russian.
  return (localeId & 0x3FF) == 0x19 ? kRussianWikipediaURL : kEnglishWikipediaURL;
}

namespace {

using S = TLexaroSettings;
using Row = TSettingRow<S>;

// Shorthand for the default group, which most rows carry together with other groups, combined by
// bitwise or.
constexpr unsigned D = kSettingDefault;

TSettingsTable<S> makeTable() {
  // The rows follow the file's order of sections. SourceFolder carries no flags at all.
  // ArticleEngine, Speech, ArticleZoom, AllDictionaries, ServerTimeout and LocaleID leave out D.
  // kSettingKeepMissing goes with the keys the header marks "not while missing". A BoolRow reads
  // true either only for 1 (kIsOne) or for any non-zero value (kNonZero). The trailing 1000 and
  // 100 are the limits that QuerySize, QueryDelay and KeyHistorySize are cut to.
  return {
      Row::TextRow({"SYSTEM", "WorkDir"}, &S::WorkDir, D | kSettingStart | kSettingOptions),
      Row::TextRow({"SYSTEM", "ReaderDll"}, &S::ReaderDll, D),
      Row::TextRow({"SYSTEM", "KeyscanDll"}, &S::KeyscanDll, D),
      Row::TextRow({"SYSTEM", "WikipediaURL"}, &S::WikipediaURL, D | kSettingOptions),
      Row::TextRow({"SYSTEM", "DownloadURL"}, &S::DownloadURL, D),
      Row::TextRow({"SYSTEM", "SourceFolder"}, &S::SourceFolder, 0),
      Row::TextRow({"SYSTEM", "ArticleEngine"}, &S::ArticleEngine, kSettingOptions),
      Row::TextRow({"SYSTEM", "Speech"}, &S::Speech, kSettingOptions),
      Row::BoolRow(kLexaroDictBar, &S::DictBar, TBoolRule::kIsOne, D | kSettingView),
      Row::BoolRow(kLexaroToolBar, &S::ToolBar, TBoolRule::kIsOne, D | kSettingView),
      Row::IntRow({"VIEW", "MenuBar"}, &S::MenuBar, D),
      Row::IntRow({"VIEW", "Top"}, &S::Top, D | kSettingSaved),
      Row::IntRow({"VIEW", "Left"}, &S::Left, D | kSettingSaved),
      Row::IntRow({"VIEW", "Height"}, &S::Height, D | kSettingSaved),
      Row::IntRow({"VIEW", "Width"}, &S::Width, D | kSettingSaved),
      Row::IntRow({"VIEW", "DictBarImage"}, &S::DictBarImage, D | kSettingOptions),
      Row::IntRow({"VIEW", "DictBarText"}, &S::DictBarText, D | kSettingOptions),
      Row::IntRow(kLexaroArticleZoom, &S::ArticleZoom, kSettingSaved | kSettingKeepMissing),
      Row::IntRow(kLexaroAllDictionaries, &S::AllDictionaries, kSettingSaved | kSettingKeepMissing),
      Row::TextRow(kLexaroDictSetFile, &S::DictSetFile, D | kSettingSet),
      Row::TextRow({"DICT SET", "DictSetName"}, &S::DictSetName,
                   D | kSettingSet | kSettingWriteOnly),
      Row::BoolRow({"KEYLIST", "RestoreLayout"}, &S::RestoreLayout, TBoolRule::kIsOne,
                   D | kSettingOptions),
      Row::TextRow({"KEYLIST", "KeyboardLayout"}, &S::KeyboardLayout, D | kSettingSaved),
      Row::IntRow({"KEYLIST", "QuerySize"}, &S::QuerySize, D | kSettingSaved, 1000),
      Row::IntRow({"KEYLIST", "QueryDelay"}, &S::QueryDelay, D | kSettingSaved, 1000),
      Row::BoolRow({"KEYLIST", "RestoreLastKey"}, &S::RestoreLastKey, TBoolRule::kIsOne,
                   D | kSettingOptions),
      Row::TextRow({"KEYLIST", "LastKey"}, &S::LastKey, D | kSettingSaved),
      Row::BoolRow({"KEYLIST", "UseKeyHistory"}, &S::UseKeyHistory, TBoolRule::kNonZero,
                   D | kSettingSaved),
      Row::IntRow({"KEYLIST", "KeyHistorySize"}, &S::KeyHistorySize, D | kSettingSaved, 100),
      Row::BoolRow({"KEYLIST", "FulltextSearch"}, &S::FulltextSearch, TBoolRule::kNonZero,
                   D | kSettingSaved),
      Row::BoolRow({"KEYLIST", "WordForms"}, &S::WordForms, TBoolRule::kNonZero,
                   D | kSettingOptions),
      Row::IntRow({"KEYLIST", "ServerTimeout"}, &S::ServerTimeout, kSettingKeepMissing),
      Row::IntRow({"Locale", "LocaleID"}, &S::LocaleID, kSettingSaved | kSettingKeepMissing),
  };
}

}  // namespace

const TSettingsTable<TLexaroSettings>& lexaroSettingsTable() {
  // A function-local static is initialised only once, even when several threads call this at the
  // same time, so the table is never built twice.
  static const TSettingsTable<TLexaroSettings> table = makeTable();
  return table;
}
