#include <sys/socket.h>
#include <unistd.h>

#include <QDialog>
#include <QIcon>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "client/ui/application.h"
#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "client/ui/messages.h"
#include "glancer/lookupcommand.h"
#include "glancer/windows.h"
#include "platform/dynlib.h"

namespace {

int signalPipe[2] = {-1, -1};
bool terminated = false;

void onSignal(int) {
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &b, 1);
}

// Ends every modal dialog and message box, whose own event loops would otherwise
// keep the program (the start-up's boxes run before the main loop), and answers every
// box still to come as its default does: nothing is asked any more.
void endModalLoops() {
  static TSilentMessages silent;
  TMessages::setCurrent(&silent);
  for (int guard = 0; guard < 64; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->done(QDialog::Rejected);
    } else {
      modal->close();
    }
    if (QApplication::activeModalWidget() == modal) break;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && dialog->isVisible()) dialog->done(QDialog::Rejected);
  }
}

// SIGTERM, SIGINT and SIGHUP end the program as Exit does, also while a box is open,
// so that the settings are saved and the record files removed.
void quitOnSignals(QApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char bytes[16];
    [[maybe_unused]] ssize_t n = ::read(signalPipe[0], bytes, sizeof bytes);
    terminated = true;
    endModalLoops();
    // Not quit(): that asks every window to close first, and a box may refuse.
    QCoreApplication::exit(0);
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
}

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
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  TApplication app(argc, argv);
  app.setApplicationName("Mossfox Glancer");
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(QIcon(":/glancer/glancer.png"));
  quitOnSignals(app);
  TBrowser::setRecordCodePage(installationCodePage());
  try {
    TGlancer glancer(platform::programDir().string());
    TGlancerWindows windows(glancer);
    THintForm& hint = windows.Hint;
    QObject::connect(&hint, &THintForm::quitRequested, &app, &QApplication::quit);
    // At logout the desktop's session manager asks first: save then, since the end
    // that follows may not let the program run its own.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &hint,
                     [&hint](QSessionManager&) { hint.SaveSettings(); });
    hint.StartUp();
    if (hint.Failed()) {
      hint.ShutDown();
      return 1;
    }
    app.setExceptionHandler([&hint](const QString& message) {
      QMessageBox::critical(hint.isVisible() ? &hint : nullptr, QApplication::applicationName(),
                            message);
    });
    // A signal during start-up (its message boxes run the event loop) ends it here.
    const int rc = terminated ? 0 : app.exec();
    app.setExceptionHandler(nullptr);
    hint.ShutDown();
    return rc;
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, app.applicationName(), QString::fromLocal8Bit(e.what()));
    return 1;
  }
}
