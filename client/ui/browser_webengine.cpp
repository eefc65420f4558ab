// The web view's plug-in library (WebView.so): panes over the browser engine with one
// off-the-record profile for every view of the process (no cache or cookies on disk),
// the record scheme's handler, a request filter that keeps record pages local, and a
// page that decides where links go.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPalette>
#include <QWebEngineFindTextResult>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineView>

#include "client/ui/browser_scheme.h"
#include "client/ui/browser_webpane.h"

// Qt's own (exported from its GUI library, declared only in its private headers).
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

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
    s->setDefaultTextEncoding(QString::fromLatin1(TRecordSchemeHandler::codePage()));
    return p;
  }();
  return profile;
}

class TPage : public QWebEnginePage {
 public:
  explicit TPage(QObject* parent) : QWebEnginePage(sharedProfile(), parent) {
    connect(this, &QWebEnginePage::newWindowRequested, this, &TPage::openWindow);
  }

  std::function<void(const QUrl&)> reference;
  std::function<void(const QUrl&)> external;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool mainFrame) override {
    if (url.scheme() == QLatin1String(TBrowser::kRefScheme)) {
      reference(url);
      return false;
    }
    // From an article, the web opens in the user's browser; on a web page links are
    // followed here.
    if (type == NavigationTypeLinkClicked && isRecord(this->url()) && isWeb(url)) {
      external(url);
      return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, mainFrame);
  }

 private:
  void openWindow(QWebEngineNewWindowRequest& request) {
    const QUrl url = request.requestedUrl();
    if (url.scheme() == QLatin1String(TBrowser::kRefScheme)) {
      reference(url);
    } else if (isWeb(url)) {
      external(url);
    }
  }
};

// The engine (its profile, its processes and some 100 MB) starts with the first pane.
class TEnginePane : public TWebPane {
 public:
  explicit TEnginePane(QWidget* parent) {
    view_ = new QWebEngineView(parent);
    page_ = new TPage(view_);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [this] {
      if (Started) Started();
    });
    QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool ok) {
      if (Finished) Finished(ok);
    });
    QObject::connect(page_, &QWebEnginePage::urlChanged, view_, [this] {
      if (UrlChanged) UrlChanged(Url());
    });
    page_->reference = [this](const QUrl& url) {
      if (Reference) Reference(url);
    };
    page_->external = [this](const QUrl& url) {
      if (External) External(url);
    };
  }
  ~TEnginePane() override { delete view_; }

  QWidget* Widget() override { return view_; }
  void Load(const QUrl& url) override {
    page_->load(url.isLocalFile() ? TRecordSchemeHandler::recordUrl(url.toLocalFile()) : url);
  }
  void Stop() override { page_->triggerAction(QWebEnginePage::Stop); }
  QUrl Url() const override {
    const QUrl url = page_->url();
    if (isRecord(url)) return QUrl::fromLocalFile(TRecordSchemeHandler::recordPath(url));
    return url;
  }
  void ReadPage(std::function<void(const TPageText&)> done) override {
    const QString script =
        "({title: document.title, text: document.body ? document.body.innerText : '',"
        " links: Array.from(document.links).map(a => a.getAttribute('href'))})";
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [done](const QVariant& v) {
      const QVariantMap m = v.toMap();
      TPageText page;
      page.Title = m.value("title").toString();
      page.Text = m.value("text").toString();
      page.Links = m.value("links").toStringList();
      done(page);
    });
  }
  void Highlight(const QString& text) override { page_->findText(text); }
  void Find(const QString& text, bool backward, std::function<void(bool)> found) override {
    QWebEnginePage::FindFlags flags;
    if (backward) flags |= QWebEnginePage::FindBackward;
    page_->findText(text, flags, [found](const QWebEngineFindTextResult& r) {
      if (found) found(r.numberOfMatches() > 0);
    });
  }
  void SetZoom(int percent) override { view_->setZoomFactor(percent / 100.0); }
  QString SelectedText() const override { return page_->selectedText(); }

 private:
  QWebEngineView* view_;
  TPage* page_;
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
  // The engine asks for the application's shared OpenGL context, which Qt makes only
  // for a program that asked before it started; loaded later, this library makes it
  // (without OpenGL it stays invalid, and the engine then draws in software).
  if (!QOpenGLContext::globalShareContext()) {
    auto* shared = new QOpenGLContext(QCoreApplication::instance());
    shared->create();
    qt_gl_set_global_share_context(shared);
  }
  TRecordSchemeHandler::registerSchemes();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TWebPane* lexaroCreateWebPane(
    QWidget* parent, const char* recordCodePage) {
  try {
    if (recordCodePage && *recordCodePage) TRecordSchemeHandler::codePage() = recordCodePage;
    prepareEngine();
    return new TEnginePane(parent);
  } catch (...) {
    return nullptr;
  }
}
