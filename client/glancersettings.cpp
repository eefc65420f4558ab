/*
 * Describes every Glancer.ini key Glancer uses as a row tying its section and item to a
 * TGlancerSettings member, with the groups it belongs to and, where needed, a read rule or bound.
 * Also derives the hide timer's interval from the raw HideTimeout value. The table is built once,
 * on first use, and shared by reference.
 */
#include "client/glancersettings.h"

#include <cstdint>

namespace {

using S = TGlancerSettings;
using Row = TSettingRow<S>;

// Shorthand for the default group, so each row's flags stay short when combined with |.
constexpr unsigned D = kSettingDefault;

TSettingsTable<S> makeTable() {
  // The rows follow the order of the header's table. Flags combine with |, so DictSetFile sits in
  // the default, set and options groups at once.
  return {
      Row::TextRow({"SYSTEM", "WorkDir"}, &S::WorkDir, D | kSettingStart),
      Row::TextRow({"SYSTEM", "ReaderDll"}, &S::ReaderDll, D),
      Row::TextRow({"SYSTEM", "KeyscanDll"}, &S::KeyscanDll, D),
      Row::TextRow({"SYSTEM", "SourceFolder"}, &S::SourceFolder, 0),
      Row::TextRow({"SYSTEM", "ArticleEngine"}, &S::ArticleEngine, kSettingOptions),
      Row::TextRow({"SYSTEM", "Speech"}, &S::Speech, kSettingOptions),
      Row::TextRow(kGlancerDictSetFile, &S::DictSetFile, D | kSettingSet | kSettingOptions),
      Row::IntRow({"KEYLIST", "QuerySize"}, &S::QuerySize, 0, 1000),
      Row::BoolRow({"KEYLIST", "RestoreLayout"}, &S::RestoreLayout, TBoolRule::kIsOne, D),
      Row::TextRow({"KEYLIST", "KeyboardLayout"}, &S::KeyboardLayout, D | kSettingSaved),
      Row::IntRow({"KEYLIST", "RestoreLastKey"}, &S::RestoreLastKey, D),
      Row::TextRow({"KEYLIST", "LastKey"}, &S::LastKey, D | kSettingSaved),
      Row::IntRow({"VIEW", "Top"}, &S::Top, kSettingSaved),
      Row::IntRow({"VIEW", "Left"}, &S::Left, kSettingSaved),
      Row::IntRow({"VIEW", "Height"}, &S::Height, kSettingSaved),
      Row::IntRow({"VIEW", "Width"}, &S::Width, kSettingSaved),
      Row::IntRow({"VIEW", "HideDelay"}, &S::HideDelay, D),
      Row::IntRow({"VIEW", "ArticleZoom"}, &S::ArticleZoom, kSettingSaved | kSettingKeepMissing),
      Row::BoolRow({"WINDOW", "HideGlancer"}, &S::HideGlancer, TBoolRule::kNonZero,
                   kSettingOptions),
      Row::IntRow({"WINDOW", "HideTimeout"}, &S::HideTimeout, kSettingOptions),
      Row::BoolRow({"WINDOW", "CtrlCC"}, &S::CtrlCC, TBoolRule::kNonZero, kSettingOptions),
      Row::BoolRow({"WINDOW", "CtrlInsIns"}, &S::CtrlInsIns, TBoolRule::kNonZero, kSettingOptions),
      Row::BoolRow({"MORFO", "Enabled"}, &S::MorfoEnabled, TBoolRule::kNonZero, kSettingOptions),
      Row::TextRow({"MORFO", "McrFile"}, &S::McrFile, kSettingOptions),
      Row::IntRow({"Locale", "LocaleID"}, &S::LocaleID, kSettingSaved | kSettingKeepMissing),
  };
}

}  // namespace

const TSettingsTable<TGlancerSettings>& glancerSettingsTable() {
  // A function-local static: built on the first call, with initialisation safe across threads,
  // then the same object for every later call.
  static const TSettingsTable<TGlancerSettings> table = makeTable();
  return table;
}

int hideInterval(const TGlancerSettings& s) {
  // A 32-bit product, as the setting has always been read: the missing value wraps.
  const auto product = static_cast<int32_t>(static_cast<uint32_t>(s.HideTimeout) * 1000u);
  // Anything under a second becomes 1000. HideTimeout 5 gives 5000. HideTimeout 0 gives 0, which
  // becomes 1000. HideTimeout -3 gives -3000, which also becomes 1000.
  return product < 1000 ? 1000 : product;
}
