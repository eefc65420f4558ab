#include "client/ui/application.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDialog>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>

namespace {

// Our windows, the browser's pages included, are drawn by the CPU; OpenGL is never
// loaded. For articles that is quicker to the first paint (a reused card 32 ms instead
// of 53 here), some 65 MB smaller with a card open, and no page comes out blank on a
// driver the browser engine does not get on with. Read as the application starts; a
// user's own choice of either stands.
int& drawWithoutOpenGl(int& argc) {
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") &&
      !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  }
  return argc;
}

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal handler's end of the pair writes a byte; the event loop reads the other.
int signalPair[2] = {-1, -1};

void onEndSignal(int) {
  const int saved = errno;
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPair[1], &b, 1);
  errno = saved;
}

void closeModal(QWidget* w) {
  if (auto* d = qobject_cast<QDialog*>(w)) {
    d->reject();
  } else {
    w->close();
  }
  // A window that refuses to close (a box without an escape button) is hidden.
  if (w->isVisible()) w->hide();
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(drawWithoutOpenGl(argc), argv) {}

TApplication::~TApplication() {
  if (signalPair[0] < 0) return;
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int s : kEndSignals) sigaction(s, &sa, nullptr);
  ::close(signalPair[0]);
  ::close(signalPair[1]);
  signalPair[0] = signalPair[1] = -1;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  if (ending_ && event->type() == QEvent::Show && receiver->isWidgetType()) {
    auto* w = static_cast<QWidget*>(receiver);
    if (w->isWindow() && w->isModal()) {
      // Closed once its loop runs: exec has not entered it yet.
      QPointer<QWidget> guard(w);
      QMetaObject::invokeMethod(
          this,
          [guard] {
            if (guard) closeModal(guard);
          },
          Qt::QueuedConnection);
    }
  }
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    report(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    report(unknownExceptionMessage());
  }
  // The handler that threw did not finish its work; the event counts as handled, so
  // nothing else acts on it half-done.
  return true;
}

void TApplication::setExceptionHandler(THandler h) { handler = std::move(h); }

QString TApplication::unknownExceptionMessage() { return QStringLiteral("Unknown exception"); }

void TApplication::report(const QString& message) {
  if (!handler) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return;
  }
  try {
    handler(message);
  } catch (...) {
    std::fprintf(stderr, "exception handler failed: %s\n", message.toLocal8Bit().constData());
  }
}

void TApplication::quitOnSignals(std::function<void()> onSignal) {
  onSignal_ = std::move(onSignal);
  if (signalPair[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPair) != 0) {
    signalPair[0] = signalPair[1] = -1;
    return;
  }
  auto* notifier = new QSocketNotifier(signalPair[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(signalPair[0], bytes, sizeof bytes) > 0) {
    }
    // A further signal ends the program at once, should the orderly end hang.
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kEndSignals) sigaction(s, &sa, nullptr);
    endBySignal();
  });
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : kEndSignals) sigaction(s, &sa, nullptr);
}

void TApplication::endBySignal() {
  if (signalled_) return;
  signalled_ = true;
  ending_ = true;
  closeModalWindows();
  if (onSignal_) onSignal_();
  // Every running loop, the nested ones of dialogs too; before the main loop runs
  // this does nothing, and main sees ending().
  exit(0);
}

void TApplication::closeModalWindows() {
  // Innermost first; a window that stays modal after closing is left after a few
  // rounds rather than looped on.
  for (int round = 0; round < 64; ++round) {
    QWidget* w = activeModalWidget();
    if (!w) return;
    closeModal(w);
  }
}

void TApplication::saveOnSessionEnd(std::function<void()> save) {
  connect(
      this, &QGuiApplication::commitDataRequest, this,
      [save = std::move(save)](QSessionManager&) {
        if (save) save();
      },
      Qt::DirectConnection);
}
