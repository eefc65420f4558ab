#include "client/ui/application.h"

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

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(drawWithoutOpenGl(argc), argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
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
