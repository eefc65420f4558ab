/*
 * Each event runs through QApplication::notify; an exception that escapes becomes a message for
 * the handler, and the event reports false.
 */
#include "lexaro/application.h"

#include <exception>

bool TLexaroApplication::notify(QObject* receiver, QEvent* e) {
  QString message;
  try {
    return QApplication::notify(receiver, e);
  } catch (const std::exception& ex) {
    message = QString::fromLocal8Bit(ex.what());
  } catch (...) {
    message = "Unknown exception";
  }
  if (handler_) handler_(message);
  return false;
}
