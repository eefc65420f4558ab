// TApplication: the application object of both programs, with one handler for what
// escapes an event handler.
//
// Qt gives an exception thrown inside an event handler nowhere to go; notify catches it
// here (std::exception and anything else), passes its message to the handler the
// program installed, and the event loop goes on. Without a handler the message goes to
// stderr. The handler runs on the thread that delivered the event (the main thread for
// everything the programs do); an exception thrown by the handler itself is dropped.
#pragma once

#include <QApplication>
#include <functional>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  using THandler = std::function<void(const QString& message)>;

  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  void setExceptionHandler(THandler handler);

  // The text passed to the handler for an exception that is not a std::exception.
  static QString unknownExceptionMessage();

 private:
  void report(const QString& message);

  THandler handler;
};
