// TBrowser: the embedded HTML browser of the card windows and the hint, one class of
// ours in front of two engines.
//
// What it offers is what the cards need of a browser control: navigate to a file or
// an address, back, forward, stop, whether a page is still loading, the current
// location, and a signal when a download begins and when it completes.
//
// Record pages (local files the programs write) are drawn in the program's own process
// by our article view over Qt's rich text: no engine process, no script, nothing
// fetched from remote addresses, and local files an article names (images, style
// sheets) read only from the folders the owner allows. The file keeps its bytes; the
// view decodes it with the installation's code page. Location() still names the file
// ("file:///tmp/vlr1F.tmp").
//
// Web addresses go to the web engine, which lives in a plug-in library of ours
// (WebView.so beside the programs) loaded on the first web page, inside the same
// widget and with one history across article and web pages. With the article engine
// set to Web, record pages go there too (through a scheme of ours that serves the file
// with the code page declared).
//
// A link on a record page that leads to the web opens in the user's own browser; a
// cross-reference (kRefScheme, the key percent-encoded byte for byte) is handed to the
// owner through referenceClicked.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>

// What a page shows, for tests and tools: its title, its text as the reader sees it,
// and the targets of its links in document order.
struct TPageText {
  QString Title;
  QString Text;
  QStringList Links;
};

class TBrowser : public QWidget {
  Q_OBJECT

 public:
  // The scheme of cross-references between articles: "vlref:" and the key in UTF-8,
  // each byte outside A-Z a-z 0-9 - . _ ~ written as %XX.
  static constexpr const char* kRefScheme = "vlref";

  enum class TReadyState { Complete, Loading };
  // Which engine draws record pages: ours (the default) or the web engine.
  enum class TArticleEngine { Native, Web };

  // A new browser. Nothing of the web engine is loaded until it shows a web page.
  static TBrowser* create(QWidget* parent = nullptr);
  // The code page record files are written in (an iconv or IANA name, "UTF-8" when
  // unset). Set before the first record page loads.
  static void setRecordCodePage(const QByteArray& name);
  static QByteArray recordCodePage();
  // For browsers made from now on.
  static void setArticleEngine(TArticleEngine engine);
  static TArticleEngine articleEngine();
  // "native" or "web" (any letter case) as the settings write it; anything else is
  // the default.
  static TArticleEngine articleEngineFromName(const QString& name);
  // The zoom of browsers made from now on, in percent (kept between 30 and 300).
  static void setDefaultZoom(int percent);
  static int defaultZoom();
  // Readies what the first article needs (the text engine's code, the fonts) while the
  // program is idle, so that the first card or hint paints as quickly as later ones.
  static void warmUp();

  // A local path (absolute) or an address with a scheme ("https://...", "file:///...").
  virtual void Navigate(const QString& target) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Stop() = 0;
  virtual bool CanGoBack() const = 0;
  virtual bool CanGoForward() const = 0;
  virtual TReadyState ReadyState() const = 0;
  // The address shown: a record file as "file://" and its path, a web page as itself;
  // empty before the first navigation.
  virtual QString Location() const = 0;
  // The local file shown, whatever scheme carries it; empty for a web page.
  virtual QString LocationFile() const = 0;

  // The shown page's title, text and links, handed to done on the main thread (at once
  // for an article, later for a web page).
  virtual void ReadPage(std::function<void(const TPageText&)> done) = 0;
  // Folders (absolute) whose files an article may name (images, style sheets), besides
  // the style sheet the record page links. Nothing else on the disk is read.
  virtual void AllowFolders(const QStringList& folders) { (void)folders; }
  // Scrolls the article shown to its anchor name (<a name="...">), to its top for an
  // empty name; nothing on a web page.
  virtual void ScrollToAnchor(const QString& name) { (void)name; }
  // The dictionaries (their index files, absolute) whose articles are shown: an article
  // may name the files of their resources (NAME.res beside NAME.idx), looked in first,
  // and those in their folders, as AllowFolders. Replaces what was allowed before.
  virtual void AllowDictionaries(const QStringList& indexFiles) {
    AllowFolders(foldersOf(indexFiles));
  }
  // The folders of files, each once, in order.
  static QStringList foldersOf(const QStringList& files);
  // Zoom in percent of the normal size.
  virtual void SetZoom(int percent) { (void)percent; }
  virtual int Zoom() const { return 100; }

  // Marks every occurrence of text in the page shown (letter case ignored); empty clears.
  virtual void Highlight(const QString& text) = 0;

  // The key of a cross-reference; empty when url is not one.
  static QString referenceKey(const QUrl& url);
  // The cross-reference address for key.
  static QByteArray referenceHref(const QString& key);
  // What opens a web address outside (the user's browser); tests put a recorder
  // here. An empty function restores the desktop's opener.
  static void setExternalOpener(std::function<void(const QUrl&)> open);
  static void openExternal(const QUrl& url);
  // Whether url leads to the web (http, https, ftp, mailto).
  static bool isWebAddress(const QUrl& url);
  // Whether url names a sound an article plays on a click: "sound://name", or a local
  // file with a sound's suffix.
  static bool isSoundLink(const QUrl& url);
  // Plays the sound url names, read from the files the article may name; false when
  // there is none.
  virtual bool PlaySound(const QUrl& url) {
    (void)url;
    return false;
  }

 signals:
  void downloadBegin();
  // ok false when the page failed to load; the location then names what was asked for.
  void downloadComplete(bool ok);
  void locationChanged(const QString& location);
  void referenceClicked(const QString& key);
  // A word the reader double-clicked in an article.
  void wordChosen(const QString& word);
  // The reader changed the zoom (Ctrl+plus, Ctrl+minus, Ctrl+0, Ctrl+wheel).
  void zoomChanged(int percent);

 protected:
  using QWidget::QWidget;
};
