/*
 * Builds the registry that makes each card as a TTextForm sharing one TCardContext, sizes cards
 * against the connected screens, and turns QString keys into code-page bytes before handing them
 * to TOpenedWindows.
 */
#include "lexaro/cardregistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "client/openeddicts.h"
#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "client/ui/screenfit.h"
#include "platform/files.h"

namespace {

TScreenArea primaryScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the area is a fixed 800×600 at the origin.
  if (!screen) return {0, 0, 800, 600};
  const QRect g = screen->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

}  // namespace

TCardRegistry::TCardRegistry(TOpenedDicts& dicts, const std::string& programDir)
    : Windows(
          [this](TWinInfo& info) {
            // Set again each time a card form is made, just before the form exists.
            TBrowser::setRecordCodePage(installationCodePage());
            return std::make_unique<TTextForm>(Context, Windows, info);
          },
          primaryScreen),
      dicts_(dicts) {
  Context.Dicts = &dicts;
  Context.ProgramDir = programDir;
  // A trailing '/' lets file names be appended to ProgramDir directly.
  if (!Context.ProgramDir.empty() && Context.ProgramDir.back() != '/') Context.ProgramDir += '/';
  Context.TempDir = platform::tempDir();
  // Once the main window has shown and painted, before a user can have typed a word.
  QTimer::singleShot(250, [] { TBrowser::warmUp(); });
  Windows.FitBounds = [](const TBounds& b) {
    // TBounds hold Left, Top, Right, Bottom; they go in as a rectangle of their width and height,
    // are fitted to the screens with at least the card's minimum size, and come back with Right
    // and Bottom as x + width and y + height.
    const QRect r = screenfit::fitToScreens(QRect(b.Left, b.Top, b.Width(), b.Height()),
                                            QSize(TTextForm::kMinWidth, TTextForm::kMinHeight));
    return TBounds{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
  };
}

TCardRegistry::~TCardRegistry() {
  // The windows go before the context they point at.
  Windows.windows.clear();
}

TTextForm* TCardRegistry::ShowKey(const QString& key, TResult* result, std::optional<QRect> bounds,
                                  bool permanent) {
  std::optional<TBounds> b;
  if (bounds) b = TBounds{bounds->left(), bounds->top(), bounds->right(), bounds->bottom()};
  return form(Windows.OpenCardWindow(toCodePage(key).toStdString(), result, b, permanent));
}

void TCardRegistry::AddRemoteArticles(const QString& key,
                                      const std::vector<TRemoteArticle>& articles) {
  Windows.AddRemoteArticles(toCodePage(key).toStdString(), articles);
}

int TCardRegistry::count() const {
  int n = 0;
  // Closed windows stay in the list; only those not Closed are counted.
  for (auto& w : Windows.windows) n += !w->Closed;
  return n;
}
