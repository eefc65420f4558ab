// Under Xvfb with trayer as the tray host: the tray icon and its menu, the clipboard
// look-up of the chord handler, and `Glancer --lookup-clipboard` reaching the window.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "client/ui/localizer.h"
#include "glancer/lookupcommand.h"
#include "glancer/tests/fixture.h"

namespace {

// Runs xdotool with the given arguments and fails the test if it has not finished within 10 s, so
// the mouse action has been sent before the caller starts waiting for its effect.
void xdotool(const QStringList& args) {
  QProcess p;
  p.start("xdotool", args);
  QVERIFY(p.waitForFinished(10000));
}

}  // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase before all of
// them and cleanupTestCase after all of them.
class TrayTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void trayIconAndMenus();
  void clipboardLookUp();
  void lookUpCommand();
  void screenshots();

 private:
  // The tray host is started once in initTestCase and shared by every test, so each TGlancerRun
  // finds a system tray ready for its icon.
  QProcess trayer;
};

void TrayTest::initTestCase() {
  // Starts a 120 by 24 pixel strip at the right of the top edge. The wait below holds back every
  // test until Qt reports a usable tray, allowing up to 10 s.
  trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                          "120", "--height", "24"});
  QVERIFY(trayer.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

void TrayTest::cleanupTestCase() {
  // Stops the tray host and allows it up to 5 s to exit.
  trayer.terminate();
  trayer.waitForFinished(5000);
}

void TrayTest::trayIconAndMenus() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  // Hint's cursorPos reports the real pointer position, which is where xdotool moves the mouse.
  run.Hint->cursorPos = [] { return QCursor::pos(); };
  QSystemTrayIcon* tray = run.Hint->TrayIcon;
  QVERIFY(tray->isVisible());
  QCOMPARE(tray->toolTip(), QString("Glancer"));
  // The geometry becomes valid only once the host has embedded the icon, so it can be clicked.
  QTRY_VERIFY_WITH_TIMEOUT(tray->geometry().isValid(), 10000);
  QTest::qWait(500);  // the host places the icon
  const QPoint centre = tray->geometry().center();
  // Each click is prefixed with a move to the icon's centre, so every click lands on the icon.
  const QStringList at = {"mousemove", QString::number(centre.x()), QString::number(centre.y())};
  // Right button: the tray menu with its items in order.
  xdotool(at + QStringList{"click", "3"});
  QTRY_VERIFY_WITH_TIMEOUT(run.Hint->TrayIconPopup->isVisible(), 10000);
  QStringList items;
  // Separators are listed as "-" so the expected list shows where they sit among the items.
  for (QAction* a : run.Hint->TrayIconPopup->actions())
    items << (a->isSeparator() ? "-" : a->text());
  QCOMPARE(items,
           (QStringList{"Show", "Options ...", "Dictionaries ...", "-", "About", "-", "Exit"}));
  run.Hint->TrayIconPopup->close();
  // Left button: the window in Stay mode; again: hidden.
  xdotool(at + QStringList{"click", "1"});
  QTRY_VERIFY_WITH_TIMEOUT(run.Hint->isVisible(), 10000);
  QVERIFY(!run.Hint->State().AutoHide);
  // TrayImage is 0 while the window is shown from the tray and 1 once it is hidden again.
  QCOMPARE(run.Hint->TrayImage(), 0);
  xdotool(at + QStringList{"click", "1"});
  QTRY_VERIFY_WITH_TIMEOUT(!run.Hint->isVisible(), 10000);
  QCOMPARE(run.Hint->TrayImage(), 1);
  run.Stop();
}

void TrayTest::clipboardLookUp() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  QClipboard* clip = QGuiApplication::clipboard();
  // A clipboard holding only an image offers no text, so LookUpClipboard shows nothing.
  clip->setImage(QImage(4, 4, QImage::Format_RGB32));  // no text: nothing to look up
  run.Hint->LookUpClipboard();
  QVERIFY(!run.Hint->isVisible());
  clip->setText("wolf");
  run.Hint->LookUpClipboard();
  QVERIFY(run.Hint->isVisible());
  // The expected label depends on the dictionaries that WriteThreeDicts writes.
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Beta > [1/1]"));
  // An empty clipboard leaves the query line, and so LastKey, alone.
  for (bool image : {true, false}) {
    // An image and an empty text are both treated as an empty clipboard.
    if (image)
      clip->setImage(QImage(4, 4, QImage::Format_RGB32));
    else
      clip->setText(QString());
    run.Hint->LookUpClipboard();
    QCOMPARE(run.Hint->QueryEdit->text(), QString("wolf"));
  }
  run.Stop();
  // The file is read after Stop, and the test expects it to hold the last key as a line ending in
  // CRLF.
  QVERIFY(run.ReadFile("Glancer.ini").find("LastKey=wolf\r\n") != std::string::npos);
}

void TrayTest::lookUpCommand() {
  TGlancerRun run;
  run.WriteThreeDicts();
  std::string error;
  // Before Start nothing answers, so the signal reports NotRunning. After Stop it reports
  // NotRunning again.
  QCOMPARE(lookupcommand::signalRunningGlancer(&error), lookupcommand::TResult::NotRunning);
  run.Start();
  QGuiApplication::clipboard()->setText("word");
  // The running Glancer receives the signal and looks up the clipboard text "word".
  QCOMPARE(lookupcommand::signalRunningGlancer(&error), lookupcommand::TResult::Sent);
  QTRY_VERIFY_WITH_TIMEOUT(run.Hint->isVisible(), 10000);
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/4]"));
  run.Stop();
  QCOMPARE(lookupcommand::signalRunningGlancer(&error), lookupcommand::TResult::NotRunning);
}

// Pictures of the windows for a person to look at: GLANCER_SHOTS=<folder>.
void TrayTest::screenshots() {
  const QString out = qEnvironmentVariable("GLANCER_SHOTS");
  // Without the variable the test is skipped, so normal runs save no pictures.
  if (out.isEmpty()) QSKIP("GLANCER_SHOTS names no folder");
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start(true);
  bool loaded = false;
  // The flag is set when the browser finishes loading, so the first picture shows the rendered
  // article.
  connect(run.Hint->TextBrowser, &TBrowser::downloadComplete, this, [&](bool) { loaded = true; });
  QGuiApplication::clipboard()->setText("word");
  run.Hint->LookUpClipboard();
  QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
  QTest::qWait(800);
  QVERIFY(run.Hint->grab().save(out + "/hint.png"));
  run.Hint->StayButton->click();
  // Stay mode with a partial query gives a second, different picture of the hint window.
  run.Hint->QueryEdit->setText("wo");
  QTest::qWait(800);
  QVERIFY(run.Hint->grab().save(out + "/hint-stay.png"));
  run.Dicts->show();
  QTest::qWait(300);
  QVERIFY(run.Dicts->grab().save(out + "/dictionaries.png"));
  run.Dicts->hide();
  run.Options->show();
  // Pages 0 to 2 are saved as options-0.png to options-2.png.
  for (int i = 0; i < 3; ++i) {
    run.Options->Pages->setCurrentIndex(i);
    QTest::qWait(200);
    QVERIFY(run.Options->grab().save(out + QString("/options-%1.png").arg(i)));
  }
  run.Options->hide();
  run.Hint->Localizer()->setLocaleId(1049);
  // Switches the localizer to locale 1049 and retranslates every window before the options dialog
  // is captured again.
  run.Hint->Localizer()->translateAll();
  run.Options->show();
  QTest::qWait(200);
  QVERIFY(run.Options->grab().save(out + "/options-ru.png"));
  run.Options->hide();
}

// Expands to a main function that creates the application object and runs every slot of TrayTest.
QTEST_MAIN(TrayTest)
#include "tray_test.moc"
