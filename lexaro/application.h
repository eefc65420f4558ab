// The application object: what escapes an event handler is caught in notify and
// handed to the exception handler with its message; the event is then abandoned and
// the program goes on.
#pragma once

#include <QApplication>
#include <functional>

class TLexaroApplication : public QApplication {
 public:
  TLexaroApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  void setExceptionHandler(std::function<void(const QString&)> handler) {
    handler_ = std::move(handler);
  }
  bool notify(QObject* receiver, QEvent* e) override;

 private:
  std::function<void(const QString&)> handler_;
};
