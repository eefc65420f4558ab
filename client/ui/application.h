// TApplication: the application object of both programs, with one handler for what
// escapes an event handler, the end of the program on a signal, and the desktop's
// session manager.
//
// Qt gives an exception thrown inside an event handler nowhere to go; notify catches it
// here (std::exception and anything else), passes its message to the handler the
// program installed, and the event loop goes on. Without a handler the message goes to
// stderr. The handler runs on the thread that delivered the event (the main thread for
// everything the programs do); an exception thrown by the handler itself is dropped.
//
// SIGTERM, SIGINT and SIGHUP (what a desktop sends at logout, Ctrl+C, a closed
// terminal) reach the event loop through a socket pair, never inside the signal
// handler. Then the program ends: every modal window open is closed (a dialog
// rejected: its exec returns), the program's own end runs (onSignal: what its close
// box does), and every event loop exits. From then on a modal window that opens is
// closed as soon as it shows, so that nothing holds the program up on its way out. A
// signal before the main loop runs (a box of the start-up) leaves ending() set for
// main to see.
#pragma once

#include <QApplication>
#include <functional>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  using THandler = std::function<void(const QString& message)>;

  TApplication(int& argc, char** argv);
  ~TApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  void setExceptionHandler(THandler handler);

  // The text passed to the handler for an exception that is not a std::exception.
  static QString unknownExceptionMessage();

  // Installs the handlers of SIGTERM, SIGINT and SIGHUP (once; a later call only
  // replaces onSignal). onSignal runs on the main thread, at most once.
  void quitOnSignals(std::function<void()> onSignal);
  // A signal came: the program is on its way out.
  bool ending() const { return ending_; }
  // What a signal does, for the program and its tests: close the modal windows, run
  // onSignal, leave the event loops.
  void endBySignal();

  // save runs when the desktop's session manager asks the program to save its state
  // (at logout, before the display may go away without a further word).
  void saveOnSessionEnd(std::function<void()> save);

  // Closes every modal window that is shown (a dialog by reject).
  static void closeModalWindows();

 private:
  void report(const QString& message);

  THandler handler;
  std::function<void()> onSignal_;
  bool ending_ = false;
  bool signalled_ = false;
};
