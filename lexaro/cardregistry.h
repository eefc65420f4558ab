// TCardRegistry: the card windows as the main window holds them. It joins the
// registry's rules (TOpenedWindows) to real card windows (TTextForm) on the primary
// screen, and keeps what every card shares (TCardContext). No card window, and no
// browser engine, exists before the first card opens.
#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <string>

#include "lexaro/cards.h"
#include "lexaro/openedwindows.h"
#include "lexaro/textform.h"

class TTreeconfDll;

class TCardRegistry : public TCardWindows {
 public:
  TCardRegistry(TOpenedDicts& dicts, const std::string& programDir);
  ~TCardRegistry() override;

  // The card that shows result for key. bounds as QRect::setCoords(Left, Top, Right,
  // Bottom) holds them.
  TTextForm* ShowKey(const QString& key, TResult* result, std::optional<QRect> bounds = {},
                     bool permanent = false);

  void OpenCardWindow(const QString& key, TResult* result, std::optional<QRect> bounds,
                      bool permanent) override {
    ShowKey(key, result, bounds, permanent);
  }
  void AddRemoteArticles(const QString& key, const std::vector<TRemoteArticle>& articles) override;
  void SaveWindows(TTreeconfDll& conf) override { Windows.SaveWindows(conf); }
  void RestoreWindows(TTreeconfDll& conf) override { Windows.RestoreWindows(conf, dicts_); }
  // Cards not closed.
  int count() const override;
  static TTextForm* form(const TWinInfo& info) { return static_cast<TTextForm*>(info.form.get()); }

  TCardContext Context;
  TOpenedWindows Windows;

 private:
  TOpenedDicts& dicts_;
};
