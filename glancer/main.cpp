#include <sys/socket.h>
#include <unistd.h>

#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "client/ui/aboutform.h"
#include "client/ui/application.h"
#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "glancer/dictform.h"
#include "glancer/hintform.h"
#include "glancer/lookupcommand.h"
#include "glancer/optionsform.h"
#include "platform/dynlib.h"

namespace {

int signalPipe[2] = {-1, -1};
bool terminated = false;

void onSignal(int) {
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &b, 1);
}

// SIGTERM, SIGINT and SIGHUP end the program as Exit does, so that the settings are
// saved and the record files removed.
void quitOnSignals(QApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
    char bytes[16];
    [[maybe_unused]] ssize_t n = ::read(signalPipe[0], bytes, sizeof bytes);
    terminated = true;
    app.quit();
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
    THintForm hint(QString::fromStdString(platform::programDir().string()));
    QObject::connect(&hint, &THintForm::quitRequested, &app, &QApplication::quit);
    TDictForm dicts(&hint);
    hint.setDictForm(&dicts);
    TAboutForm about;
    hint.setAboutForm(&about);
    TOptionsForm options(&hint);  // runs the start-up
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
