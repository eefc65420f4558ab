// The card windows behind the main window: which window shows a key, and recording
// the open cards in the settings so that they come back at the next start.
//
// TPlaceholderCards is the simple stand-in until the full card window exists: one
// window per card showing every record of the key as HTML, a card for the same key
// reused, else the most recently used card that is not permanent, else a new one.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QTextBrowser;
class TOpenedDicts;
class TTreeconfDll;
class TResult;

class TCardWindows {
 public:
  virtual ~TCardWindows() = default;
  // Shows result for key; takes ownership of result (given back to dicts.FreeResult
  // when the card is refilled or closed). bounds: Left, Top, Right, Bottom.
  virtual void OpenCardWindow(const QString& key, TResult* result, std::optional<QRect> bounds,
                              bool permanent) = 0;
  // The settings tree is selected: WINDOW sections written, most recently used first.
  virtual void SaveWindows(TTreeconfDll& conf) = 0;
  // Reopens the cards of the WINDOW sections (as permanent cards), then deletes them.
  virtual void RestoreWindows(TTreeconfDll& conf) = 0;
  virtual int count() const = 0;
};

class TPlaceholderCards : public TCardWindows {
 public:
  explicit TPlaceholderCards(TOpenedDicts& dicts);
  ~TPlaceholderCards() override;

  void OpenCardWindow(const QString& key, TResult* result, std::optional<QRect> bounds,
                      bool permanent) override;
  void SaveWindows(TTreeconfDll& conf) override;
  void RestoreWindows(TTreeconfDll& conf) override;
  int count() const override;

  struct TCard {
    QString Key;
    bool Permanent = false;
    TResult* Result = nullptr;
    QPointer<QTextBrowser> Window;
  };
  // Most recently used first; cards whose window was closed are dropped first.
  const std::vector<std::unique_ptr<TCard>>& cards();

 private:
  void purgeClosed();
  void fill(TCard& card, TResult* result);
  QString html(const QString& key, TResult* result);

  TOpenedDicts& dicts_;
  std::vector<std::unique_ptr<TCard>> cards_;
  int cascade_ = 0;
};
