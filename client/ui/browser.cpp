// What every browser shares: the code page of record files, the engine for articles,
// the zoom, cross-reference addresses and the opener of web links.
#include "client/ui/browser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <algorithm>

#include "client/ui/browser_native.h"

namespace {

// The shared settings live in function-local statics, made on first use, and apply to every
// browser in the process.
QByteArray& codePage() {
  static QByteArray name = "UTF-8";
  return name;
}

TBrowser::TArticleEngine& engine() {
  static TBrowser::TArticleEngine e = TBrowser::TArticleEngine::Native;
  return e;
}

int& zoom() {
  static int percent = 100;
  return percent;
}

std::function<void(const QUrl&)>& externalOpener() {
  static std::function<void(const QUrl&)> open = [](const QUrl& url) {
    QDesktopServices::openUrl(url);
  };
  return open;
}

}  // namespace

// Always the native browser; it loads the web engine itself, on the first web page.
TBrowser* TBrowser::create(QWidget* parent) { return new TNativeBrowser(parent); }

void TBrowser::setRecordCodePage(const QByteArray& name) {
  // An empty name falls back to "UTF-8".
  codePage() = name.isEmpty() ? QByteArray("UTF-8") : name;
}

QByteArray TBrowser::recordCodePage() { return codePage(); }

void TBrowser::setArticleEngine(TArticleEngine e) { engine() = e; }

TBrowser::TArticleEngine TBrowser::articleEngine() { return engine(); }

TBrowser::TArticleEngine TBrowser::articleEngineFromName(const QString& name) {
  // Trimmed and compared ignoring letter case: " WEB " gives Web; anything else, including empty,
  // gives Native.
  return name.trimmed().compare(QLatin1String("web"), Qt::CaseInsensitive) == 0
             ? TArticleEngine::Web
             : TArticleEngine::Native;
}

// Clamped: 500 becomes 300 and 10 becomes 30.
void TBrowser::setDefaultZoom(int percent) { zoom() = std::clamp(percent, 30, 300); }

int TBrowser::defaultZoom() { return zoom(); }

void TBrowser::warmUp() { TNativeBrowser::warmUp(); }

void TBrowser::setExternalOpener(std::function<void(const QUrl&)> open) {
  // An empty function puts back the desktop's opener.
  externalOpener() =
      open ? std::move(open) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void TBrowser::openExternal(const QUrl& url) { externalOpener()(url); }

bool TBrowser::isWebAddress(const QUrl& url) {
  const QString s = url.scheme();
  return s == "http" || s == "https" || s == "ftp" || s == "mailto";
}

QStringList TBrowser::foldersOf(const QStringList& files) {
  QStringList out;
  for (const QString& f : files) {
    const QString folder = QFileInfo(f).absolutePath();
    // Folders come in the order of the first file of each; empty entries are skipped.
    if (!f.isEmpty() && !out.contains(folder)) out << folder;
  }
  return out;
}

bool TBrowser::isSoundLink(const QUrl& url) {
  if (url.scheme() == QLatin1String("sound")) return true;
  // Apart from "sound:", only relative and local file addresses count, so an https address ending
  // in .mp3 is not a sound link. The suffix is compared in lower case: "A.WAV" counts.
  if (!url.isRelative() && !url.isLocalFile()) return false;
  static const QStringList suffixes = {"wav", "mp3", "ogg", "oga", "opus", "spx", "flac", "m4a"};
  return suffixes.contains(QFileInfo(url.path()).suffix().toLower());
}

QString TBrowser::referenceKey(const QUrl& url) {
  if (url.scheme() != QLatin1String(kRefScheme)) return {};
  // The encoded path is percent-decoded to bytes and read as UTF-8, so that a key with non-ASCII
  // letters comes back as referenceHref wrote it.
  return QString::fromUtf8(
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QByteArray TBrowser::referenceHref(const QString& key) {
  // toPercentEncoding leaves A–Z, a–z, 0–9 and - . _ ~ as they are: the key "a b" gives
  // "vlref:a%20b".
  return QByteArray(kRefScheme) + ':' + key.toUtf8().toPercentEncoding();
}
