// The card registry: which card window shows a key, where a new one stands, which
// view flags it starts with, and the open cards recorded in the settings between
// runs. Qt-free: the windows sit behind TCardView, made by a factory the program
// gives, so the rules run in tests without a window.
//
// Windows are kept most recently used first. A key goes to the card that shows it,
// else to the first card that is not permanent, else to a new card placed in a
// cascade on the primary screen. A closed card is only marked; it is destroyed at
// the next purge (the next card opened, or SaveWindows).
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/remotedicts.h"

class TOpenedDicts;
class TResult;
class TTreeconfDll;

// A screen rectangle: Right = Left + Width, Bottom = Top + Height.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TBounds&) const = default;
};

struct TScreenArea {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// What the registry needs of a card window.
class TCardView {
 public:
  virtual ~TCardView() = default;
  // Shows result (owned from now on; the previous one is given back).
  virtual void FillCard(TResult* result) = 0;
  virtual void PlaceCard(const TBounds& bounds) = 0;
  // Top-left corner moved there, size kept.
  virtual void MoveCard(int left, int top) = 0;
  virtual TBounds CardBounds() const = 0;
  virtual void ShowCard() = 0;
  virtual void TogglePermanent() = 0;
  // Articles of DICT servers after the ones shown.
  virtual void AddRemoteArticles(const std::vector<TRemoteArticle>& articles) { (void)articles; }
};

struct TWinInfo {
  int Id = 0;
  std::string Key;
  bool Closed = false;
  int ViewFlags = 0;
  bool Permanent = false;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::vector<std::string> TempFiles;  // the record files the card wrote
  std::unique_ptr<TCardView> form;     // destroyed first, while TempFiles still stand

  ~TWinInfo() { form.reset(); }
  void SetBounds(const TBounds& b) {
    Left = b.Left, Top = b.Top, Right = b.Right, Bottom = b.Bottom;
  }
  TBounds Bounds() const { return {Left, Top, Right, Bottom}; }
};

// View flag bits. kAllDictionaries: the key's articles of every dictionary on one page.
enum TViewFlag {
  kToolPanel = 1,
  kIndexPanel = 2,
  kSourcePanel = 4,
  kMenuBar = 8,
  kAllDictionaries = 16
};

class TOpenedWindows {
 public:
  static constexpr int kDefaultWidth = 401;
  static constexpr int kDefaultHeight = 377;

  using TFactory = std::function<std::unique_ptr<TCardView>(TWinInfo& info)>;
  using TScreen = std::function<TScreenArea()>;

  TOpenedWindows(TFactory factory, TScreen screen);
  ~TOpenedWindows();
  TOpenedWindows(const TOpenedWindows&) = delete;
  TOpenedWindows& operator=(const TOpenedWindows&) = delete;

  // Shows result for key in a card (reused or new) and returns that card's entry.
  // result is owned by the card from then on.
  TWinInfo& OpenCardWindow(const std::string& key, TResult* result, std::optional<TBounds> bounds,
                           bool permanent);
  // A DICT server's articles for key: joined to the open card of key, else shown in a
  // card opened as for a key with no local articles.
  void AddRemoteArticles(const std::string& key, const std::vector<TRemoteArticle>& articles);
  void PurgeClosed();
  void TouchCard(int id);
  TWinInfo* Find(int id);

  // The settings tree is selected on conf. Restore reopens every WINDOW section's
  // key still held by an active dictionary as a permanent card at its bounds, then
  // deletes the sections; Save writes one section per card, most recently used first.
  void RestoreWindows(TTreeconfDll& conf, TOpenedDicts& dicts);
  void SaveWindows(TTreeconfDll& conf);

  std::list<std::unique_ptr<TWinInfo>> windows;  // most recently used first
  int LastId = 0;
  int CascadeLeft = 0;
  int CascadeTop = 0;
  int DefaultViewFlags = kToolPanel | kIndexPanel | kMenuBar;
  // Given bounds (a restored card's) pass through this before a card takes them, when
  // set: the program fits them to its screens.
  std::function<TBounds(const TBounds&)> FitBounds;

 private:
  TFactory factory_;
  TScreen screen_;
};
