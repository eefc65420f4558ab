// The application's exception handler, the file-dialog seam and code page conversion.
#include "client/ui/application.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <stdexcept>

#include "client/ui/codepage.h"
#include "client/ui/filedialogs.h"
#include "client/ui/tests/uitests.h"

namespace {

// Each event type takes one path through notify: User throws a std::exception, User+1 throws an
// int (no std::exception), and User+2 is delivered normally and counted.
class TThrower : public QObject {
 public:
  // Counts only User+2 events, proving that events keep arriving after a handler has thrown.
  int delivered = 0;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("user event failed");
    if (e->type() == QEvent::User + 1) throw 42;
    if (e->type() == QEvent::User + 2) ++delivered;
    return QObject::event(e);
  }
};

}  // namespace

void ApplicationTest::exceptionsReachTheHandler() {
  auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
  QVERIFY(app);
  QStringList messages;
  // The handler collects into messages by reference, so it must be replaced before messages goes
  // out of scope; the test does this at its end.
  app->setExceptionHandler([&](const QString& m) { messages << m; });

  TThrower thrower;
  QEvent user(QEvent::User), other(QEvent::Type(QEvent::User + 1)),
      fine(QEvent::Type(QEvent::User + 2));
  // sendEvent goes through notify, which catches each throw and passes the message on: first the
  // runtime_error's text, then unknownExceptionMessage for the int.
  QCoreApplication::sendEvent(&thrower, &user);
  QCoreApplication::sendEvent(&thrower, &other);
  // Sent after both throws and still delivered, so delivered is 1.
  QCoreApplication::sendEvent(&thrower, &fine);
  QCOMPARE(messages, (QStringList{"user event failed", TApplication::unknownExceptionMessage()}));
  QCOMPARE(thrower.delivered, 1);

  // From inside the event loop: a timer's handler throws, the loop goes on.
  bool after = false;
  // A zero timer throws from inside the event loop; the 5 ms timer firing afterwards shows the
  // loop went on. QTRY_VERIFY runs the loop until after is set.
  QTimer::singleShot(0, [] { throw std::logic_error("from a timer"); });
  QTimer::singleShot(5, [&] { after = true; });
  QTRY_VERIFY(after);
  // Two messages from sendEvent and one from the timer.
  QCOMPARE(messages.size(), 3);
  QCOMPARE(messages.last(), QString("from a timer"));

  // A handler that throws itself does not take the program down.
  app->setExceptionHandler([](const QString&) { throw std::runtime_error("handler"); });
  // The handler's own exception is dropped by notify and sendEvent returns normally.
  QCoreApplication::sendEvent(&thrower, &user);
  // With an empty handler the message goes to stderr.
  app->setExceptionHandler({});
  QCoreApplication::sendEvent(&thrower, &user);  // to stderr
  QCoreApplication::sendEvent(&thrower, &fine);
  // The fine event after both failures arrives too, bringing delivered to 2.
  QCOMPARE(thrower.delivered, 2);
}

void ApplicationTest::fileDialogFilters_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("qt");
  // Each filter is pairs of description and patterns separated by "|". "*.*" becomes "*", ";"
  // between patterns becomes a space, an empty pattern gives "*", a description without a pattern
  // is dropped, and an empty filter stays empty.
  QTest::newRow("two") << "IDX files|*.idx|All files|*.*"
                       << "IDX files (*.idx);;All files (*)";
  QTest::newRow("several patterns") << "Sets|*.ini;*.set|Text|*.txt"
                                    << "Sets (*.ini *.set);;Text (*.txt)";
  QTest::newRow("no pattern") << "Anything|"
                              << "Anything (*)";
  QTest::newRow("odd part dropped") << "IDX files|*.idx|Dangling"
                                    << "IDX files (*.idx)";
  QTest::newRow("empty") << ""
                         << "";
}

void ApplicationTest::fileDialogFilters() {
  QFETCH(QString, filter);
  QFETCH(QString, qt);
  QCOMPARE(TFileDialogs::toQtFilter(filter), qt);
}

void ApplicationTest::scriptedFileDialogs() {
  TFileDialogs* const defaults = &TFileDialogs::current();
  TScriptedFileDialogs script;
  {
    // The scope makes script the current dialogs for its lifetime; the defaults come back when it
    // ends.
    TFileDialogsScope scope(&script);
    QCOMPARE(&TFileDialogs::current(), &script);
    // Answers are used in order, one per call; an empty queue answers as a cancelled dialog.
    script.openAnswers.push_back({"/d/a.idx", "/d/b.idx"});
    script.openAnswers.push_back({"/d/c.idx", "/d/d.idx"});
    script.saveAnswers.push_back("/d/set");
    script.saveAnswers.push_back("/d/set.txt");
    TFileDialogs& d = TFileDialogs::current();
    QCOMPARE(d.openFileNames(nullptr, "Open", "IDX files|*.idx", true),
             (QStringList{"/d/a.idx", "/d/b.idx"}));
    // With multiple false only the first file of the answer is returned.
    QCOMPARE(d.openFileNames(nullptr, "Open one", "IDX files|*.idx", false),
             QStringList{"/d/c.idx"});
    QCOMPARE(d.openFileNames(nullptr, "Cancelled", "", true), QStringList());
    // The answer "/d/set" has no suffix and gets the default "ini"; "/d/set.txt" keeps its own
    // suffix; the third save finds no answer left and returns empty.
    QCOMPARE(d.saveFileName(nullptr, "Save", "Sets|*.ini", "ini", true), QString("/d/set.ini"));
    QCOMPARE(d.saveFileName(nullptr, "Save", "Sets|*.ini", "ini", false), QString("/d/set.txt"));
    QCOMPARE(d.saveFileName(nullptr, "Save", "Sets|*.ini", "ini", false), QString());
    // Every call is recorded, answered or not: three opens and three saves.
    QCOMPARE(script.requests.size(), size_t(6));
    QCOMPARE(script.requests[0].kind, TScriptedFileDialogs::TRequest::Open);
    QCOMPARE(script.requests[0].filter, QString("IDX files|*.idx"));
    QVERIFY(script.requests[0].multiple);
    QCOMPARE(script.requests[3].kind, TScriptedFileDialogs::TRequest::Save);
    QCOMPARE(script.requests[3].defaultSuffix, QString("ini"));
    QVERIFY(script.requests[3].overwritePrompt);
    QVERIFY(!script.requests[4].overwritePrompt);
  }
  QCOMPARE(&TFileDialogs::current(), defaults);
}

void ApplicationTest::codePages() {
  const QString russian = QStringLiteral("Привет, мир");
  // Before any setting the code page is UTF-8, and conversion is plain UTF-8.
  QCOMPARE(installationCodePage(), QByteArray("UTF-8"));
  QCOMPARE(toCodePage(russian), russian.toUtf8());
  QCOMPARE(fromCodePage(russian.toUtf8()), russian);
  // A null pointer gives an empty string.
  QCOMPARE(fromCodePage(static_cast<const char*>(nullptr)), QString());

  // A name that is not known is refused and leaves the code page as it was.
  QVERIFY(!setInstallationCodePage("no-such-code-page"));
  QCOMPARE(installationCodePage(), QByteArray("UTF-8"));

  QVERIFY(setInstallationCodePage("windows-1251"));
  const QByteArray cp1251("\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0");
  QCOMPARE(toCodePage(russian), cp1251);
  QCOMPARE(fromCodePage(cp1251), russian);
  // Characters the code page lacks become '?', a pair of surrogates one '?'.
  QCOMPARE(toCodePage(QStringLiteral("a日本b\U0001F600c")), QByteArray("a??b?c"));
  // 0x98 is no character of windows-1251.
  QCOMPARE(fromCodePage(QByteArray("\xc0\x98\xc1")), QStringLiteral("А\uFFFDБ"));
  // Every byte value but 0x98 round-trips, and long texts grow the buffers.
  QByteArray all;
  // Bytes 1 to 255 without 0x98 survive a conversion both ways.
  for (int b = 1; b < 256; ++b)
    if (b != 0x98) all += char(b);
  QCOMPARE(toCodePage(fromCodePage(all)), all);
  // Repeating the text 5000 times makes the output grow beyond any small fixed buffer; 3000
  // characters missing from the code page give 3000 "?".
  const QByteArray longText = cp1251.repeated(5000);
  QCOMPARE(fromCodePage(longText), russian.repeated(5000));
  QCOMPARE(toCodePage(QStringLiteral("日").repeated(3000)), QByteArray(3000, '?'));

  // "UTF8" is accepted and reported under its standard name "UTF-8".
  QVERIFY(setInstallationCodePage("UTF8"));
  QCOMPARE(installationCodePage(), QByteArray("UTF-8"));
  QCOMPARE(toCodePage(russian), russian.toUtf8());
}

void EndBySignalTest::signalClosesModalBoxesAndEnds() {
  auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
  QVERIFY(app);
  QStringList ends;
  // Records whether a modal window is still shown when onSignal runs, which shows that the modal
  // windows are closed first.
  app->quitOnSignals([&] {
    ends << (QApplication::activeModalWidget() ? "with a modal window" : "no modal window");
  });
  QVERIFY(!app->ending());

  // A box without an escape button, as one that asks Keep or Remove: its close box
  // does nothing, yet the signal gets it out of the way.
  QMessageBox box(QMessageBox::Critical, "Error", "A dictionary could not be opened.");
  // The box has no escape button, so only the signal's close can end exec without a button being
  // clicked.
  box.addButton("Keep", QMessageBox::AcceptRole);
  box.addButton("Remove", QMessageBox::DestructiveRole);
  // Raised from the event loop; the handler's write reaches the loop later through the socket
  // pair.
  QTimer::singleShot(0, [] { ::raise(SIGTERM); });
  // If the signal never arrives, exec ends after 5 seconds with −1 and the test fails instead of
  // hanging; the box is the context, so the timer dies with it.
  QTimer::singleShot(5000, &box, [&box] { box.done(-1); });  // the signal was lost
  const int answer = box.exec();
  // Not −1: the signal's close ended exec, not the fallback, and no button was clicked.
  QVERIFY(answer != -1);
  QVERIFY(box.clickedButton() == nullptr);
  // onSignal ran once, after the box had gone.
  QCOMPARE(ends, QStringList{"no modal window"});
  QVERIFY(app->ending());

  // A box that opens on the way out closes as soon as it shows; the end runs once.
  QMessageBox later(QMessageBox::Warning, "Warning", "Settings could not be saved.");
  // Opened after ending() is set, this box is closed as soon as it shows.
  later.addButton("Keep", QMessageBox::AcceptRole);
  QTimer::singleShot(5000, &later, [&later] { later.done(-1); });
  QVERIFY(later.exec() != -1);
  // A second endBySignal does not run onSignal again: ends still has one entry.
  app->endBySignal();
  QCOMPARE(ends.size(), 1);
}
