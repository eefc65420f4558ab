// Glancer's settings (Glancer.ini) as one struct and one table, every key Glancer
// uses but LOG LastExit, which the shell writes. Qt-free.
//
//   Section  Item            Kind  Default             Read as      Groups
//   SYSTEM   WorkDir         text  the program's dir   as is        default start
//   SYSTEM   ReaderDll       text  "Reader.dll"        as is        default
//   SYSTEM   KeyscanDll      text  "Keyscan.dll"       as is        default
//   SYSTEM   SourceFolder    text  none                as is        (never written)
//   SYSTEM   ArticleEngine   text  none ("native")     as is        options
//   SYSTEM   Speech          text  none ("on")         as is        options
//   DICT     DictSetFile     text  "GlancerDicts.ini"  as is        default set options
//   KEYLIST  QuerySize       int   none                cut to 1000  (never written)
//   KEYLIST  RestoreLayout   int   1                   == 1         default
//   KEYLIST  KeyboardLayout  text  the active layout   as is        default saved
//   KEYLIST  RestoreLastKey  int   1                   as is        default
//   KEYLIST  LastKey         text  the query line      as is        default saved
//   VIEW     Top, Left       int   none                as is        saved
//   VIEW     Height, Width   int   none                as is        saved
//   VIEW     HideDelay       int   1200                as is        default
//   VIEW     ArticleZoom     int   none (100)          as is        saved (not while missing)
//   WINDOW   HideGlancer     int   none                != 0         options
//   WINDOW   HideTimeout     int   none                as is (*)    options
//   WINDOW   CtrlCC          int   none                != 0         options
//   WINDOW   CtrlInsIns      int   none                != 0         options
//   MORFO    Enabled         int   none                != 0         options
//   MORFO    McrFile         text  none                as is        options
//   Locale   LocaleID        int   none                as is        saved (not while missing)
//
// (*) The hide timer's interval is Glancer's rule over the raw value (hideInterval).
// The struct's initialisers are the values a missing key reads as, except where a
// default is written; WorkDir, KeyboardLayout and LastKey are set by the program
// before the defaults are written.
#pragma once

#include <string>

#include "client/settingstable.h"

struct TGlancerSettings : TProgramSettings {
  TGlancerSettings() { DictSetFile = "GlancerDicts.ini"; }

  int QuerySize = 1000;
  bool RestoreLayout = true;
  std::string KeyboardLayout;
  int RestoreLastKey = 1;
  std::string LastKey;
  int Top = kTreeconfMissingInt;
  int Left = kTreeconfMissingInt;
  int Height = kTreeconfMissingInt;
  int Width = kTreeconfMissingInt;
  int HideDelay = 1200;
  std::string ArticleEngine;  // "native" (also when empty) or "web"
  // "off": a word without a recorded sound is not spoken; "on" or empty: it is.
  std::string Speech;
  bool SpeechOn() const { return Speech != "off"; }
  int ArticleZoom = kTreeconfMissingInt;  // percent; missing or out of range: 100
  bool HideGlancer = true;
  int HideTimeout = kTreeconfMissingInt;
  bool CtrlCC = true;
  bool CtrlInsIns = true;
  bool MorfoEnabled = true;
  std::string McrFile;
  int LocaleID = kTreeconfMissingInt;  // none chosen (then never written)
};

inline constexpr TSettingKey kGlancerDictSetFile{"DICT", "DictSetFile"};

const TSettingsTable<TGlancerSettings>& glancerSettingsTable();

// The hide timer's interval in ms: HideTimeout seconds as a 32-bit signed product
// (the missing value wraps), at least 1000.
int hideInterval(const TGlancerSettings& s);
