// The card windows as the main window's state holds them: which window shows a key,
// and recording the open cards in the settings so that they come back at the next
// start. TCardRegistry (cardregistry.h) is the one the program makes.
#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "client/remotedicts.h"

class TTreeconfDll;
class TResult;

class TCardWindows {
 public:
  virtual ~TCardWindows() = default;
  // Shows result for key; takes ownership of result (given back to dicts.FreeResult
  // when the card is refilled or closed). bounds: Left, Top, Right, Bottom.
  virtual void OpenCardWindow(const QString& key, TResult* result, std::optional<QRect> bounds,
                              bool permanent) = 0;
  // A DICT server's articles for key joined to its card, which opens for them when
  // no card shows key.
  virtual void AddRemoteArticles(const QString& key, const std::vector<TRemoteArticle>& articles) {
    (void)key;
    (void)articles;
  }
  // The settings tree is selected: WINDOW sections written, most recently used first.
  virtual void SaveWindows(TTreeconfDll& conf) = 0;
  // Reopens the cards of the WINDOW sections (as permanent cards), then deletes them.
  virtual void RestoreWindows(TTreeconfDll& conf) = 0;
  virtual int count() const = 0;
};
