/*
 * Serves record pages and their style sheets to the web engine through its own URL scheme.
 * registerSchemes declares that scheme, plus a link-only reference scheme, once per process.
 * recordUrl and recordPath turn file paths into URLs and back. requestStarted answers each request
 * by taking the path back out of the URL, checking its content type, and replying with the file's
 * bytes.
 */
#include "client/ui/browser_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "client/ui/browser.h"

void TRecordSchemeHandler::registerSchemes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Local: web pages may not load record files; local access allowed: a record page
  // may load its style sheet through the same scheme.
  QWebEngineUrlScheme record(kScheme);
  record.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  record.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  record.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(record);
  // Never loaded: its links are caught before the engine would follow them.
  QWebEngineUrlScheme ref(TBrowser::kRefScheme);
  ref.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  ref.setFlags(QWebEngineUrlScheme::LocalScheme);
  QWebEngineUrlScheme::registerScheme(ref);
}

// It is returned by reference, so a caller may change the charset named in every later HTML reply.
// It starts as UTF-8.
QByteArray& TRecordSchemeHandler::codePage() {
  static QByteArray name = "UTF-8";
  return name;
}

QUrl TRecordSchemeHandler::recordUrl(const QString& path) {
  QUrl url;
  url.setScheme(kScheme);
  url.setHost(kHost);
  // Relative paths are made absolute against the current directory, so recordPath always gets back
  // an absolute path.
  url.setPath(QFileInfo(path).absoluteFilePath());
  return url;
}

QString TRecordSchemeHandler::recordPath(const QUrl& url) {
  // Any other scheme or host gives an empty path, which requestStarted denies.
  if (url.scheme() != QLatin1String(kScheme) || url.host() != QLatin1String(kHost)) return {};
  return url.path();
}

QByteArray TRecordSchemeHandler::contentType(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const QString suffix = info.suffix().toLower();
  if (suffix == "css") return "text/css";
  // For example, "vlr0001.tmp" gives "text/html;charset=UTF-8" with the default code page, while
  // "notes.txt" gives empty and is denied.
  const bool record = name.startsWith("vlr") && suffix == "tmp";
  if (!record && suffix != "html" && suffix != "htm") return {};
  return "text/html;charset=" + codePage();
}

void TRecordSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QString path = recordPath(job->requestUrl());
  const QByteArray type = contentType(path);
  if (path.isEmpty() || type.isEmpty()) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The buffer is parented to the job, so it is freed along with the job.
  auto* body = new QBuffer(job);
  body->setData(file.readAll());
  job->reply(type, body);
}
