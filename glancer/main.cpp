#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "client/ui/application.h"
#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "glancer/lookupcommand.h"
#include "glancer/windows.h"
#include "platform/dynlib.h"

namespace {

int lookUpClipboard() {
  std::string error;
  switch (lookupcommand::signalRunningGlancer(&error)) {
    case lookupcommand::TResult::Sent:
      return 0;
    case lookupcommand::TResult::NotRunning:
      std::fprintf(stderr, "Glancer is not running.\n");
      return 2;
    default:
      std::fprintf(stderr, "Glancer: %s\n", error.c_str());
      return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lookup-clipboard") == 0) return lookUpClipboard();
  }
  // One Glancer a user: a second start shows the running one's window and ends.
  if (lookupcommand::signalRunningGlancer(nullptr, kShowEventName) ==
      lookupcommand::TResult::Sent) {
    return 0;
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  TApplication app(argc, argv);
  app.setApplicationName("Mossfox Glancer");
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(QIcon(":/glancer/glancer.png"));
  // SIGTERM, SIGINT and SIGHUP end the program as Exit does, also while a box is open
  // (a box still to come takes its default answer), so that nothing is lost.
  app.quitOnSignals({});
  TBrowser::setRecordCodePage(installationCodePage());
  try {
    TGlancer glancer(platform::programDir().string());
    TGlancerWindows windows(glancer);
    THintForm& hint = windows.Hint;
    QObject::connect(&hint, &THintForm::quitRequested, &app, &QApplication::quit);
    // At logout the desktop's session manager asks first: save then, since the end
    // that follows may not let the program run its own.
    app.saveOnSessionEnd([&hint] { hint.SaveSettings(); });
    hint.StartUp();
    if (hint.Failed()) {
      hint.ShutDown();
      return 1;
    }
    // Changed sources compiled again; an installed program's first start finds the
    // computer's dictionaries.
    QTimer::singleShot(0, &windows.Dicts, &TDictForm::StartUpChecks);
    app.setExceptionHandler([&hint](const QString& message) {
      QMessageBox::critical(hint.isVisible() ? &hint : nullptr, QApplication::applicationName(),
                            message);
    });
    // A signal during start-up (its message boxes run the event loop) ends it here.
    const int rc = app.ending() ? 0 : app.exec();
    app.setExceptionHandler(nullptr);
    hint.ShutDown();
    return rc;
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, app.applicationName(), QString::fromLocal8Bit(e.what()));
    return 1;
  }
}
