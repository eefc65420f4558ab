// The web view behind TBrowser, in a plug-in library of ours (WebView.so in the
// program's directory) that a browser loads on its first web page, so that a program
// which never shows one never maps the web engine's libraries.
//
// The library exports one C function, kWebPaneFactory, of type TWebPaneFactory: a new
// pane whose widget is a child of parent, or null when the engine cannot start. The
// caller owns the pane (deleting it deletes its widget). The interface holds only
// virtual functions and callbacks, so the library needs no symbol of the program.
// The library stays loaded until the process ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

#include "client/ui/browser.h"

class QWidget;

class TWebPane {
 public:
  virtual ~TWebPane() = default;
  virtual QWidget* Widget() = 0;
  // A web address, or a record file as a file:// address (served through the record
  // scheme, with the code page declared).
  virtual void Load(const QUrl& url) = 0;
  virtual void Stop() = 0;
  // The address shown; a record page as its file:// address.
  virtual QUrl Url() const = 0;
  virtual void ReadPage(std::function<void(const TPageText&)> done) = 0;
  virtual void Highlight(const QString& text) = 0;
  // Finds text after (or before) the selection; found tells whether there was a match.
  virtual void Find(const QString& text, bool backward, std::function<void(bool)> found) = 0;
  virtual void SetZoom(int percent) = 0;
  virtual QString SelectedText() const = 0;

  // Set by the owner.
  std::function<void()> Started;
  std::function<void(bool ok)> Finished;
  std::function<void(const QUrl&)> UrlChanged;
  // A cross-reference clicked, and a web address a record page's link leads to.
  std::function<void(const QUrl&)> Reference;
  std::function<void(const QUrl&)> External;
};

// pane(parent, code page of record files)
using TWebPaneFactory = TWebPane* (*)(QWidget* parent, const char* codePage);
constexpr const char* kWebPaneLibrary = "WebView.so";
constexpr const char* kWebPaneFactory = "lexaroCreateWebPane";
