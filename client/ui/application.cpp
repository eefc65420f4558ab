#include "client/ui/application.h"

#include <cstdio>
#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
