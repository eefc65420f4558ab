// TCardState: what a card window shows and the rules of moving about in it, without a
// widget. The result the card owns, the current dictionary and record, the record
// files written for it, the texts of its status line and Wikipedia button, and saving
// its pages. TTextForm shows this state and forwards the user's commands to it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/remotedicts.h"
#include "lexaro/openedwindows.h"
#include "platform/tempfiles.h"

class QWidget;

namespace cardrules {

// Every line feed of text[0..length) but one in the last place becomes a space.
void foldLineBreaks(char* text, int length);

// The article address: prefix followed by the key (already lower-cased, UTF-8) with
// every byte outside A-Z a-z 0-9 - . _ ~ written as %XX.
std::string wikipediaAddress(std::string_view prefix, std::string_view lowerKeyUtf8);

}  // namespace cardrules

class TOpenedDicts;
class TRecordSet;
struct IndexRecord;

// What every card shares: the dictionaries, the program's directory, and what the
// main window holds (its texts, the article address prefix, the localizer).
struct TCardContext {
  TOpenedDicts* Dicts = nullptr;
  std::string ProgramDir;  // with a trailing '/'
  std::string TempDir;     // with a trailing '/'
  // The main window's text under key (CardFoundIn, CardDictionaries,
  // CardReadWikipedia); the English default when unset or empty.
  std::function<QString(const QString& key)> Message;
  std::function<std::string()> WikipediaURL;
  // Has the localizer translate a window as it is shown.
  std::function<void(QWidget*)> Translate;
  // The engine of articles ("native" or "web", empty for native), the article zoom
  // in percent (anything outside 30-300 means 100) and where a changed zoom goes.
  std::function<std::string()> ArticleEngine;
  std::function<int()> Zoom;
  std::function<void(int)> ZoomChanged;
  // A word the reader double-clicked in an article: looked up by the main window
  // (this card shows the word's articles when unset).
  std::function<void(const QString& word)> LookUp;
  // Shows an error box over parent (a plain message box when unset).
  std::function<void(QWidget* parent, const QString& text)> Error;
  // Whether a new card shows every dictionary's articles on one page, and where a
  // card's switch of it goes (the last switch counts).
  std::function<bool()> AllDictionaries;
  std::function<void(bool)> AllDictionariesChanged;
  // What a card of key marks in its article (the searched word of a full-text search);
  // nothing when unset or empty.
  std::function<QString(const QString& key)> Highlight;
  // Whether a word without a recorded sound is spoken (on when unset).
  std::function<bool()> Speech;

  QString text(const char* key, const char* english) const;
  int zoom() const;
};

// What a card showed with one page of its history, brought back with that page.
struct TCardSnapshot {
  TResult* Result = nullptr;  // kept by the card while a snapshot names it
  std::vector<TRemoteArticle> Remote;
  std::string Key;
  IndexRecord* Record = nullptr;
  int Dict = -1;    // the dictionary list's choice
  int Source = -1;  // the source list's choice
  QString Caption;
  unsigned Buttons = 0;  // the enabled buttons, one bit each in the window's order
};

class TCardState {
 public:
  // The read results a card keeps for its history, the one shown included; the
  // oldest goes, with the snapshots that name it, when one more comes.
  static constexpr size_t kKeptResults = 32;

  TCardState(TCardContext& context, TWinInfo& info);
  // Gives the result back and deletes the card's record files.
  ~TCardState();
  TCardState(const TCardState&) = delete;
  TCardState& operator=(const TCardState&) = delete;

  // Takes result (the previous one kept for the history, see kKeptResults): its first
  // dictionary and that one's first record become current.
  void Fill(TResult* result);
  // The names of the result's dictionaries, in its order.
  QStringList DictNames() const;
  // The source names of set's records; none for a null set.
  QStringList SourceNames(const TRecordSet* set) const;
  // Makes the result's dictionary index current; false when there is none there.
  bool ChooseDict(int index);
  // Makes the current dictionary's record index current; null when there is none.
  IndexRecord* ChooseSource(int index);
  // The current dictionary's record index (the first location of that source).
  IndexRecord* SourceRecord(int index) const;
  // The location after the current record: its next record when that has the same
  // key; null otherwise.
  IndexRecord* NextLocation() const;
  static bool HasNextLocation(const IndexRecord* record);
  // record is the first record of the current dictionary (or there is none).
  bool IsFirstLocation(const IndexRecord* record) const;

  // Writes record into a new record file and lists it with the card's files. Its
  // path; empty when no file could be made, with a page saying why in *failure.
  std::string Render(const IndexRecord* record, QString* failure);
  static void FoldLineBreaks(IndexRecord* record);
  void DeleteTempFiles();

  // Every dictionary's articles of the key on one page (each source's locations one
  // after another, line breaks folded as when shown), and the remote articles after
  // them, written as Render does. The page is remembered as the current result's.
  std::string RenderAll(QString* failure);
  // The page RenderAll wrote for the current result; empty when none.
  std::string AllPage() const;
  // The anchors of dictionary dict's heading and of its source's first location there.
  static std::string DictAnchor(int dict);
  static std::string SourceAnchor(int dict, int source);

  // The history: what the card showed with the page at location, kept (replacing an
  // earlier one) and looked up; Restore makes a snapshot's result, articles, key and
  // record current again. Current() gives the current ones (the rest is the window's).
  void Keep(const std::string& location, TCardSnapshot snapshot);
  const TCardSnapshot* Snapshot(const std::string& location) const;
  void Restore(const TCardSnapshot& snapshot);
  TCardSnapshot Current() const;

  // "Found in N dictionaries".
  QString FoundInLine() const;
  // The status line once a page has loaded: the found-in line over a record file,
  // else the page's address.
  QString StatusText(const QString& location) const;
  // The Wikipedia button's hint and the article's address, for the card's key.
  QString WikipediaHint() const;
  std::string WikipediaAddress() const;

  // Save card: the page shown (source) copied to target, or its text when target's
  // name ends in ".txt" (any case); nothing when source is no file (a web page) or is
  // target itself. target is replaced whole or not at all:
  // false, with the cause in *error, when it could not be, and then it is as it was.
  static bool SavePage(const QString& source, const QString& target, QString* error);
  // Save all cards: every record of the result under title into target, with the
  // style sheet beside it unless target is in the program's folder; each file
  // replaced whole or not at all. False, with the cause in *error, when either could
  // not be written.
  bool SaveAllPages(const QString& target, const QByteArray& title, QString* error) const;

  // A cross-reference to key (in the installation's code page): its articles, owned
  // by the caller, with the card's key now key. Null with *missing false when there
  // is nothing to look for, with *missing true when no dictionary holds the key.
  TResult* ReadReference(const QByteArray& key, bool* missing);

  // The view flag bit switched; the new flags.
  int SwitchView(int bit);
  // Permanent switched; the new value.
  bool TogglePermanent();

  // The articles of DICT servers, listed after the result's dictionaries.
  void AddRemote(const std::vector<TRemoteArticle>& articles);
  // The remote article the current dictionary index stands for; null for the result's.
  const TRemoteArticle* CurrentRemote() const;
  // Writes a remote article, its text preformatted under the dictionary's name, into a
  // new record file as Render does.
  std::string RenderRemote(const TRemoteArticle& article, QString* failure);

  TResult* CardResult = nullptr;
  std::vector<TRemoteArticle> Remote;
  int RemoteIndex = -1;
  TRecordSet* CurrentDict = nullptr;
  IndexRecord* CurrentRecord = nullptr;

 private:
  TCardContext& context;
  TWinInfo& info;
  std::string hold(platform::THeldTempFile f, QString* failure);
  void keepResult(TResult* result);

  std::vector<platform::THeldTempFile> held_;  // the record files listed in info
  std::vector<TResult*> results_;              // oldest first, CardResult among them
  std::map<std::string, TCardSnapshot> snapshots_;
  std::map<const TResult*, std::string> allPages_;
};
