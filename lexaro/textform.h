// TTextForm, a card window: the dictionaries that hold a key, the sources of the
// chosen dictionary, and the chosen record shown as a page in the browser. The
// registry (TOpenedWindows) makes, fills, reuses and destroys cards; the window tells
// it when it was used, moved to the front, resized or closed.
//
// Every record shown is written to a record file of its own (client/recordpage.h) in the
// temporary directory; the card keeps the list in its TWinInfo and deletes the files
// when it closes and when it is destroyed. What the card shows and its rules live in
// its TCardState.
//
// The card moves as one with its browser's history: what it showed with each page
// (its lists and their choices, caption and buttons) is kept with that page and comes
// back when Back, Forward or the page itself returns there. With the view flag
// kAllDictionaries the key's articles of every dictionary stand on one page, and the
// lists scroll to the chosen dictionary's (or source's) part of it.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <string>

#include "lexaro/cardstate.h"
#include "lexaro/openedwindows.h"

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class TBrowser;
class TOpenedDicts;
class TRecordSet;
struct IndexRecord;

class TTextForm : public QMainWindow, public TCardView {
  Q_OBJECT

 public:
  static constexpr int kMinWidth = 300;
  static constexpr int kMinHeight = 150;

  TTextForm(TCardContext& context, TOpenedWindows& registry, TWinInfo& info);
  // Gives the result back and deletes the card's record files.
  ~TTextForm() override;

  // TCardView
  void FillCard(TResult* result) override;
  void PlaceCard(const TBounds& bounds) override;
  void MoveCard(int left, int top) override;
  TBounds CardBounds() const override;
  void ShowCard() override;
  void TogglePermanent() override;
  void AddRemoteArticles(const std::vector<TRemoteArticle>& articles) override;

  void FillSources(TRecordSet* set);
  void ShowRecord(IndexRecord* record);
  void ShowLocation(IndexRecord* record);
  void RenderRecord(IndexRecord* record);
  static void FoldLineBreaks(IndexRecord* record);
  void ApplyView();
  void DeleteTempFiles();

  // The user's commands.
  void ChooseDictionary(int index);
  void ChooseSource(int index);
  void PreviousDictionary();
  void NextDictionary();
  void PreviousSource();
  void NextSource();
  void FirstLocation();
  void NextLocation();
  void SwitchView(int bit);
  void ReadWikipedia();
  void SaveCard();
  void SaveAllCards();
  // A cross-reference: the key's articles in this card.
  void FollowReference(const QString& key);
  // Plays the shown article's recorded sound, or speaks the key; a status line says
  // why when neither can be done.
  void Pronounce();
  // The language of the shown dictionary's headwords (INFO.KeyLanguage); empty when
  // it names none.
  QString KeyLanguage() const;

  TBrowser* Browser() const { return TextBrowser; }
  TWinInfo& Info() const { return info_; }
  TCardState& State() { return state_; }

 private:
  TCardContext& context_;
  TOpenedWindows& registry_;
  TWinInfo& info_;
  TCardState state_;

 public:
  TResult*& CardResult = state_.CardResult;
  TRecordSet*& CurrentDict = state_.CurrentDict;
  IndexRecord*& CurrentRecord = state_.CurrentRecord;
  QList<QIcon> WikiImages;  // glyph, glyph while loading, status loading, status loaded

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void createControls();
  void createActions();
  void downloadBegin();
  void downloadComplete();
  void navigate(const QString& target);
  void showFailure(const QString& failure);
  void locationChanged(const QString& location);
  void showWebPage();
  void capture(const QString& location);
  void captureLater();
  void restore(const TCardSnapshot& snapshot);
  QList<QToolButton*> articleButtons() const;
  bool allDictionaries() const { return info_.ViewFlags & kAllDictionaries; }
  void showAllDictionaries(const std::string& anchor);
  void allowFolders();
  void updateHistoryButtons();
  void updatePronounceButton();
  bool speech() const { return !context_.Speech || context_.Speech(); }
  void setStatusPicture(int n);
  void setWikiGlyph(int n);
  void reportNotSaved(const QString& error);

  QWidget* IndexPanel = nullptr;
  QToolButton* PrevDictionaryButton = nullptr;
  QToolButton* NextDictionaryButton = nullptr;
  QComboBox* IndexCombo = nullptr;
  QWidget* SourcePanel = nullptr;
  QToolButton* PrevSourceButton = nullptr;
  QToolButton* NextSourceButton = nullptr;
  QComboBox* SourceCombo = nullptr;
  QWidget* TextPanel = nullptr;
  TBrowser* TextBrowser = nullptr;
  QWidget* ToolPanel = nullptr;
  QToolButton* PermanentButton = nullptr;
  QToolButton* WikiButton = nullptr;
  QToolButton* BackButton = nullptr;
  QToolButton* ForwardButton = nullptr;
  QToolButton* FirstButton = nullptr;
  QToolButton* NextButton = nullptr;
  QToolButton* PronounceButton = nullptr;
  QLabel* StatusImage = nullptr;
  QLabel* StatusLabel = nullptr;

  QAction* SaveCardItem = nullptr;
  QAction* SaveAllCardsItem = nullptr;
  QAction* WikipediaItem = nullptr;
  QAction* PermanentItem = nullptr;
  QAction* PronounceItem = nullptr;
  QAction* CloseCardItem = nullptr;
  QAction* MenuBarItem = nullptr;
  QAction* ToolPanelItem = nullptr;
  QAction* IndexPanelItem = nullptr;
  QAction* SourcePanelItem = nullptr;
  QAction* AllDictionariesItem = nullptr;

  bool navigating_ = false;  // the card itself sends the browser somewhere
  bool captureDue_ = false;
  QString shown_;          // the location the card last showed
  QString pendingAnchor_;  // where the page of every dictionary scrolls once loaded
};
