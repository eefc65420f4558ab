// TBrowser over the browser engine: one off-the-record profile for every view of the
// process (no cache or cookies on disk), the record scheme's handler, a request
// filter that keeps record pages local, and a page that decides where links go.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPalette>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineView>

#include "client/ui/browser.h"
#include "client/ui/browser_scheme.h"

namespace {

QByteArray& codePage() {
  static QByteArray name = "UTF-8";
  return name;
}

std::function<void(const QUrl&)>& externalOpener() {
  static std::function<void(const QUrl&)> open = [](const QUrl& url) {
    QDesktopServices::openUrl(url);
  };
  return open;
}

bool isRecord(const QUrl& url) {
  return url.scheme() == QLatin1String(TRecordSchemeHandler::kScheme);
}

bool isWeb(const QUrl& url) {
  const QString s = url.scheme();
  return s == "http" || s == "https" || s == "ftp" || s == "mailto";
}

// Record pages load nothing but their own scheme and inline data: no remote images,
// style sheets or frames, and no other local files.
class TRecordFilter : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return;
    if (!isRecord(info.firstPartyUrl())) return;
    const QString s = info.requestUrl().scheme();
    if (s != QLatin1String(TRecordSchemeHandler::kScheme) && s != "data") info.block(true);
  }
};

// Cross-references never load: their links are caught as navigations, and anything
// that still reaches the scheme is refused.
class TRefSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
  }
};

QWebEngineProfile* sharedProfile() {
  static QWebEngineProfile* profile = [] {
    auto* p = new QWebEngineProfile(QCoreApplication::instance());
    p->installUrlSchemeHandler(TRecordSchemeHandler::kScheme, new TRecordSchemeHandler(p));
    p->installUrlSchemeHandler(TBrowser::kRefScheme, new TRefSchemeHandler(p));
    p->setUrlRequestInterceptor(new TRecordFilter(p));
    p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* s = p->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setDefaultTextEncoding(QString::fromLatin1(codePage()));
    return p;
  }();
  return profile;
}

class TPage : public QWebEnginePage {
  Q_OBJECT

 public:
  explicit TPage(QObject* parent) : QWebEnginePage(sharedProfile(), parent) {
    connect(this, &QWebEnginePage::newWindowRequested, this, &TPage::openWindow);
  }

 signals:
  void reference(const QString& key);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool mainFrame) override {
    if (url.scheme() == QLatin1String(TBrowser::kRefScheme)) {
      emit reference(TBrowser::referenceKey(url));
      return false;
    }
    // From an article, the web opens in the user's browser; on a web page links are
    // followed here.
    if (type == NavigationTypeLinkClicked && isRecord(this->url()) && isWeb(url)) {
      externalOpener()(url);
      return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, mainFrame);
  }

 private:
  void openWindow(QWebEngineNewWindowRequest& request) {
    const QUrl url = request.requestedUrl();
    if (url.scheme() == QLatin1String(TBrowser::kRefScheme)) {
      emit reference(TBrowser::referenceKey(url));
    } else if (isWeb(url)) {
      externalOpener()(url);
    }
  }
};

// The engine (its profile, its processes and some 100 MB) starts with the first page
// asked for, not with the window: a program that shows no article spends nothing on it.
class TWebBrowser : public TBrowser {
  Q_OBJECT

 public:
  explicit TWebBrowser(QWidget* parent) : TBrowser(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }

  void Navigate(const QString& target) override {
    const QUrl asked(target);
    QUrl url;
    if (target.startsWith('/')) {
      url = TRecordSchemeHandler::recordUrl(target);
    } else if (asked.isLocalFile()) {
      url = TRecordSchemeHandler::recordUrl(asked.toLocalFile());
    } else {
      url = QUrl::fromUserInput(target);
    }
    // Loading from now on, not only once the engine has started.
    loading_ = true;
    page()->load(url);
  }
  void GoBack() override {
    if (page_) page_->triggerAction(QWebEnginePage::Back);
  }
  void GoForward() override {
    if (page_) page_->triggerAction(QWebEnginePage::Forward);
  }
  void Stop() override {
    if (page_) page_->triggerAction(QWebEnginePage::Stop);
    loading_ = false;
  }
  bool CanGoBack() const override { return page_ && page_->history()->canGoBack(); }
  bool CanGoForward() const override { return page_ && page_->history()->canGoForward(); }
  TReadyState ReadyState() const override {
    return loading_ ? TReadyState::Loading : TReadyState::Complete;
  }
  QString Location() const override {
    const QUrl url = page_ ? page_->url() : QUrl();
    if (isRecord(url)) return QUrl::fromLocalFile(TRecordSchemeHandler::recordPath(url)).toString();
    return url.toString();
  }
  QString LocationFile() const override {
    const QUrl url = page_ ? page_->url() : QUrl();
    if (isRecord(url)) return TRecordSchemeHandler::recordPath(url);
    if (url.isLocalFile()) return url.toLocalFile();
    return {};
  }
  void runScript(const QString& script, std::function<void(const QVariant&)> done) override {
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [done](const QVariant& v) { done(v); });
  }
  void Highlight(const QString& text) override {
    if (page_) page_->findText(text);
  }

 private:
  TPage* page() {
    if (page_) return page_;
    view_ = new QWebEngineView(this);
    page_ = new TPage(view_);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    layout()->addWidget(view_);
    setFocusProxy(view_);
    connect(page_, &QWebEnginePage::loadStarted, this, [this] {
      loading_ = true;
      emit downloadBegin();
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
      loading_ = false;
      emit downloadComplete(ok);
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this] { emit locationChanged(Location()); });
    connect(page_, &TPage::reference, this, &TBrowser::referenceClicked);
    return page_;
  }

  QWebEngineView* view_ = nullptr;
  TPage* page_ = nullptr;
  bool loading_ = false;
};

// Adds a switch to those the engine reads as it starts, unless it is there already.
void addEngineFlag(const QByteArray& flag) {
  const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains(flag)) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + ' ' + flag).trimmed());
}

// What the engine reads from the environment as it starts, set before the first view.
void prepareEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  // The engine's sandbox cannot start for root.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // Pages that ask for the scheme (prefers-color-scheme) get the desktop's.
  if (QApplication::palette().color(QPalette::Window).lightness() < 128) {
    addEngineFlag("--force-dark-mode");
  }
  // The engine keeps a second, unsandboxed process template for helpers that the
  // in-process drawing and network service never ask for: 8 to 20 MB for nothing.
  // Pages still get the sandboxed one.
  addEngineFlag("--no-unsandboxed-zygote");
  TRecordSchemeHandler::registerSchemes();
}

}  // namespace

TBrowser* TBrowser::create(QWidget* parent) {
  prepareEngine();
  return new TWebBrowser(parent);
}

void TBrowser::setRecordCodePage(const QByteArray& name) {
  codePage() = name.isEmpty() ? QByteArray("UTF-8") : name;
}

QByteArray TBrowser::recordCodePage() { return codePage(); }

void TBrowser::setExternalOpener(std::function<void(const QUrl&)> open) {
  externalOpener() =
      open ? std::move(open) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

QString TBrowser::referenceKey(const QUrl& url) {
  if (url.scheme() != QLatin1String(kRefScheme)) return {};
  return QString::fromUtf8(
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QByteArray TBrowser::referenceHref(const QString& key) {
  return QByteArray(kRefScheme) + ':' + key.toUtf8().toPercentEncoding();
}

#include "browser_webengine.moc"
