// Lexaro's settings (Lexaro.ini) as one struct and one table. Every key of the file
// except the repeated sections (KEY HISTORY, DICT SET HISTORY, WINDOW, EXCEPTION) and
// LOG LastExit, which the program and the shell write themselves. Qt-free.
//
//   Section   Item            Kind  Default             Read as      Groups
//   SYSTEM    WorkDir         text  the program's dir   as is        default start options
//   SYSTEM    ReaderDll       text  "Reader.dll"        as is        default
//   SYSTEM    KeyscanDll      text  "Keyscan.dll"       as is        default
//   SYSTEM    WikipediaURL    text  (below)             as is        default options
//   SYSTEM    DownloadURL     text  (below)             as is        default
//   SYSTEM    SourceFolder    text  none                as is        (never written)
//   SYSTEM    ArticleEngine   text  none ("native")     as is        options
//   SYSTEM    Speech          text  none ("on")         as is        options
//   VIEW      DictBar         int   1                   == 1         default view
//   VIEW      ToolBar         int   1                   == 1         default view
//   VIEW      MenuBar         int   1                   as is        default
//   VIEW      Top, Left       int   192, 530            as is        default saved
//   VIEW      Height, Width   int   319, 211            as is        default saved
//   VIEW      DictBarImage    int   0                   as is        default options
//   VIEW      DictBarText     int   1                   as is        default options
//   VIEW      ArticleZoom     int   none (100)          as is        saved (not while missing)
//   VIEW      AllDictionaries int   none (off)          == 1         saved (not while missing)
//   DICT SET  DictSetFile     text  "LexaroDicts.ini"   as is        default set
//   DICT SET  DictSetName     text  "Default"           never        default set
//   KEYLIST   RestoreLayout   int   1                   == 1         default options
//   KEYLIST   KeyboardLayout  text  the active layout   as is        default saved
//   KEYLIST   QuerySize       int   50                  cut to 1000  default saved
//   KEYLIST   QueryDelay      int   10                  cut to 1000  default saved
//   KEYLIST   RestoreLastKey  int   1                   == 1         default options
//   KEYLIST   LastKey         text  the query line      as is        default saved
//   KEYLIST   UseKeyHistory   int   1                   != 0         default saved
//   KEYLIST   KeyHistorySize  int   10                  cut to 100   default saved
//   KEYLIST   FulltextSearch  int   0                   != 0         default saved
//   KEYLIST   WordForms       int   1                   != 0         default options
//   KEYLIST   ServerTimeout   int   none (3000 ms)      ServerTimeoutMs()  (never written)
//   Locale    LocaleID        int   none                as is        saved (not while missing)
//
// The struct's initialisers are the defaults; WorkDir, KeyboardLayout and LastKey are
// set by the program before the defaults are written.
#pragma once

#include <string>

#include "client/settingstable.h"

struct TLexaroSettings : TProgramSettings {
  static constexpr const char* kEnglishWikipediaURL = "https://en.wikipedia.org/wiki/";
  static constexpr const char* kRussianWikipediaURL = "https://ru.wikipedia.org/wiki/";
  // The default Wikipedia for an interface language (a locale id: 1033 English, 1049
  // Russian, ...): Russian's own for Russian, English's for every other language.
  static const char* WikipediaURLFor(int localeId);
  static constexpr const char* kDefaultDownloadURL =
      "https://packages.debian.org/search?keywords=dict-&searchon=names&suite=stable";

  TLexaroSettings() { DictSetFile = "LexaroDicts.ini"; }

  std::string WikipediaURL = kEnglishWikipediaURL;  // the program sets the language's
  std::string DownloadURL = kDefaultDownloadURL;
  std::string ArticleEngine;  // "native" (also when empty) or "web"
  // "off": a word without a recorded sound is not spoken; "on" or empty: it is.
  std::string Speech;
  bool SpeechOn() const { return Speech != "off"; }
  int ArticleZoom = kTreeconfMissingInt;  // percent; missing or out of range: 100
  // Cards show every dictionary's articles on one page when 1; once switched off it is
  // 0, so that a file never switched keeps without it.
  int AllDictionaries = kTreeconfMissingInt;
  bool AllDictionariesShown() const { return AllDictionaries == 1; }
  void SetAllDictionaries(bool on) {
    AllDictionaries = on ? 1 : AllDictionaries == kTreeconfMissingInt ? kTreeconfMissingInt : 0;
  }
  bool DictBar = true;
  bool ToolBar = true;
  int MenuBar = 1;
  int Top = 192;
  int Left = 530;
  int Height = 319;
  int Width = 211;
  int DictBarImage = 0;
  int DictBarText = 1;
  std::string DictSetName = "Default";
  bool RestoreLayout = true;
  std::string KeyboardLayout;
  int QuerySize = 50;
  int QueryDelay = 10;
  bool RestoreLastKey = true;
  std::string LastKey;
  bool UseKeyHistory = true;
  int KeyHistorySize = 10;
  bool FulltextSearch = false;
  // Dictionary forms and spelling suggestions offered in the key list.
  bool WordForms = true;
  // How long a DICT server may take over each step of an answer, in milliseconds; set
  // by hand in the file when the default does not suit.
  int ServerTimeout = kTreeconfMissingInt;
  int ServerTimeoutMs() const {
    if (ServerTimeout <= 0 || ServerTimeout == kTreeconfMissingInt) return 3000;
    return ServerTimeout < 60000 ? ServerTimeout : 60000;
  }
  int LocaleID = kTreeconfMissingInt;  // none chosen (then never written)
};

// Keys the program addresses one at a time.
inline constexpr TSettingKey kLexaroDictSetFile{"DICT SET", "DictSetFile"};
inline constexpr TSettingKey kLexaroDictBar{"VIEW", "DictBar"};
inline constexpr TSettingKey kLexaroToolBar{"VIEW", "ToolBar"};
inline constexpr TSettingKey kLexaroArticleZoom{"VIEW", "ArticleZoom"};
inline constexpr TSettingKey kLexaroAllDictionaries{"VIEW", "AllDictionaries"};

const TSettingsTable<TLexaroSettings>& lexaroSettingsTable();

// The dictionary bar's display, one rule for reading and storing: pictures exactly
// when DictBarImage is 1; captions unless pictures are shown and DictBarText is not 1.
inline bool dictBarImages(const TLexaroSettings& s) { return s.DictBarImage == 1; }
inline bool dictBarCaptions(const TLexaroSettings& s) {
  return !(dictBarImages(s) && s.DictBarText != 1);
}
