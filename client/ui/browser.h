// TBrowser: the embedded HTML browser of the card windows, one class of ours in front
// of the browser engine (which stays inside browser_webengine.cpp, so that code which
// only holds a TBrowser never pulls the engine in).
//
// What it offers is what the cards need of a browser control: navigate to a file or
// an address, back, forward, stop, whether a page is still loading, the current
// location, and a signal when a download begins and when it completes.
//
// Record pages (local files the programs write) reach the engine through a scheme of
// ours that serves the file with the installation's code page declared; Location()
// still names the file ("file:///tmp/vlr1F.tmp"). Record pages run no scripts and
// cannot reach remote addresses. A link on a record page that leads to the web opens
// in the user's own browser; a cross-reference (kRefScheme, the key percent-encoded
// byte for byte) is handed to the owner through referenceClicked.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class TBrowser : public QWidget {
  Q_OBJECT

 public:
  // The scheme of cross-references between articles: "vlref:" and the key in UTF-8,
  // each byte outside A-Z a-z 0-9 - . _ ~ written as %XX.
  static constexpr const char* kRefScheme = "vlref";

  enum class TReadyState { Complete, Loading };

  // A new browser with the engine behind it. The engine starts with the first one.
  static TBrowser* create(QWidget* parent = nullptr);
  // The code page record files are declared in (an iconv or IANA name, "UTF-8" when
  // unset). Set before the first record page loads.
  static void setRecordCodePage(const QByteArray& name);
  static QByteArray recordCodePage();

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

  // For tests and tools: runs script in the page's own world (even with page scripts
  // off) and hands its value to done on the main thread.
  virtual void runScript(const QString& script, std::function<void(const QVariant&)> done) = 0;

  // Marks every occurrence of text in the page shown (letter case ignored); empty clears.
  virtual void Highlight(const QString& text) = 0;

  // The key of a cross-reference; empty when url is not one.
  static QString referenceKey(const QUrl& url);
  // The cross-reference address for key.
  static QByteArray referenceHref(const QString& key);
  // What opens a web address outside (the user's browser); tests put a recorder
  // here. An empty function restores the desktop's opener.
  static void setExternalOpener(std::function<void(const QUrl&)> open);

 signals:
  void downloadBegin();
  // ok false when the page failed to load; the location then names what was asked for.
  void downloadComplete(bool ok);
  void locationChanged(const QString& location);
  void referenceClicked(const QString& key);

 protected:
  using QWidget::QWidget;
};
