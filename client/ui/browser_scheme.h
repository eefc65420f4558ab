// The record scheme: how record files reach the browser engine. A record page's
// address is "vlrecord://files" and the file's absolute path; the handler answers with the
// file's bytes unchanged and the installation's code page declared, so the engine
// never guesses the encoding. Only record files ("vlr*.tmp" in the temporary
// directory, or any .htm/.html file the user saved) and style sheets (.css) are
// served; anything else is refused.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class TRecordSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  static constexpr const char* kScheme = "vlrecord";
  // Every record page has this one host, so all of them are one site to the engine,
  // which then keeps one renderer for them instead of starting a new one (100 ms
  // and more) for each card's page.
  static constexpr const char* kHost = "files";

  // Both schemes (records and cross-references) made known to the engine; before the
  // engine starts, once.
  static void registerSchemes();

  // The code page declared for record pages (the plug-in's copy of the program's).
  static QByteArray& codePage();

  static QUrl recordUrl(const QString& path);
  // The path of a record address; empty when url is not one.
  static QString recordPath(const QUrl& url);
  // Whether path may be served, and with which content type ("" when it may not).
  static QByteArray contentType(const QString& path);

  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};
