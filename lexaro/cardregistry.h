// TCardRegistry: the card windows as the main window holds them. It joins the
// registry's rules (TOpenedWindows) to real card windows (TTextForm) on the primary
// screen, and keeps what every card shares (TCardContext). No card window, and no
// browser engine, exists before the first card opens.
#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <string>

#include "lexaro/openedwindows.h"
#include "lexaro/textform.h"

class TTreeconfDll;

class TCardRegistry {
 public:
  TCardRegistry(TOpenedDicts& dicts, const std::string& programDir);
  ~TCardRegistry();

  // bounds as QRect::setCoords(Left, Top, Right, Bottom) holds them.
  TTextForm* OpenCardWindow(const QString& key, TResult* result, std::optional<QRect> bounds,
                            bool permanent);
  void SaveWindows(TTreeconfDll& conf) { Windows.SaveWindows(conf); }
  void RestoreWindows(TTreeconfDll& conf) { Windows.RestoreWindows(conf, dicts_); }
  // Cards not closed.
  int count() const;
  static TTextForm* form(const TWinInfo& info) { return static_cast<TTextForm*>(info.form.get()); }

  TCardContext Context;
  TOpenedWindows Windows;

 private:
  TOpenedDicts& dicts_;
};
