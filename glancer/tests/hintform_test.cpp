// Glancer's windows offscreen, on a copy of the program's directory with small
// dictionaries: start-up and settings, the hint window's look-up, navigation,
// placement, hiding, Stay mode, dragging, the query line, both dialogs, shutdown.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "client/ui/localizer.h"
#include "client/ui/tests/visibletexts.h"
#include "glancer/lookupcommand.h"
#include "glancer/tests/fixture.h"

namespace {

// Substring test on file contents read as bytes, so expected lines can include their CRLF endings.
bool contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

// Sends a synthetic event straight to w, with the global position taken from w's own mapping. A
// move reports the button as held but not as the trigger, so a drag continues. A release reports
// it as the trigger with none held. A press has it in both.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

// Each *_data slot feeds its namesake: QTest runs that test once per row, and the test fetches
// each column by name with QFETCH.
class HintFormTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartWithoutSettings();
  void damagedSettingsAndSetFile();
  void countersAndNavigation();
  void placementAtTheCursor();
  void hideTimer_data();
  void hideTimer();
  void stayMode();
  void headerDragSnaps_data();
  void headerDragSnaps();
  void cornerResize();
  void queryLineAndKeyList();
  void keyListLimit_data();
  void keyListLimit();
  void morphology();
  void takenWordThatIsAKey();
  void dictionariesDialog();
  void optionsOkAndCancel();
  void renamedSetFile();
  void badWords();
  void referencesAndBack();
  void missShowsTheWord();
  void headerKeepsTheCounter();
  void wholeInRussian();
  void refusedEventsAreTold();
  void notOpenedKeepOrRemove();
  void recordFileNotWritten();
  void storedBoundsFitted_data();
  void storedBoundsFitted();
};

// With neither Glancer.ini nor the set file present, start-up reports the missing set file once
// and still comes up hidden with default settings.
void HintFormTest::firstStartWithoutSettings() {
  TGlancerRun run;
  run.Start();
  QCOMPARE(run.Messages, QStringList{"Error|Dictionary set file doesn't exist: " +
                                     QString::fromStdString(run.Path("GlancerDicts.ini"))});
  QVERIFY(!run.Hint->Failed());
  // The expected rectangle below works out to 327, 263, from (1000 - 345) / 2 and (800 - 274) / 2
  // on the fixture's 1000 by 800 desktop.
  QVERIFY(!run.Hint->isVisible());
  // 16777215 for every side: the designed size, on the desktop.
  QCOMPARE(run.Hint->geometry(), QRect((1000 - 345) / 2, (800 - 274) / 2, 345, 274));
  QCOMPARE(run.Hint->KeyListLimit(), 1000);
  QCOMPARE(run.Hint->Timer->interval(), 1000);
  QVERIFY(!run.Hint->ChordsAvailable());
  run.Stop();
  // The settings are read only after Stop, once they have been saved. WorkDir is checked on its
  // own because it holds the temporary folder's path.
  const std::string ini = run.ReadFile("Glancer.ini");
  for (const char* line : {"LastExit=Success", "ReaderDll=Reader.dll", "KeyscanDll=Keyscan.dll",
                           "DictSetFile=GlancerDicts.ini", "HideDelay=1200", "RestoreLastKey=1",
                           "Width=345", "Height=274"}) {
    QVERIFY2(contains(ini, line), line);
  }
  QVERIFY(contains(ini, "WorkDir=" + run.Dir()));
  QVERIFY(QFile::exists(QString::fromStdString(run.Path("GlancerDicts.ini"))));
  // The set file is created even though no dictionary was listed, so it holds no DICTIONARY
  // section.
  QVERIFY(!contains(run.ReadFile("GlancerDicts.ini"), "DICTIONARY"));
}

void HintFormTest::damagedSettingsAndSetFile() {
  {
    // Whatever Treeconf makes of it, Glancer starts; no set file named: the message
    // names the folder the empty name resolves to.
    TGlancerRun run;
    // The string is built with an explicit length because the literal holds a zero byte that a
    // C-string constructor would cut off; sizeof minus one drops only the terminator.
    static const char kDamaged[] = "\x01\x02[[[\0\xff=\n=x\n[DICT\nDictSetFile";
    run.WriteFile("Glancer.ini", std::string(kDamaged, sizeof kDamaged - 1));
    run.Start();
    QVERIFY(!run.Hint->Failed());
    QCOMPARE(run.Messages.size(), 1);
    QVERIFY(run.Messages[0].startsWith("Error|Dictionary set file doesn't exist: "));
    // Not a settings file: set aside, never overwritten, and the user told so.
    const QString ini = QString::fromStdString(run.Path("Glancer.ini"));
    QCOMPARE(run.Hint->Notices().value(0), "The settings file " + ini +
                                               " was damaged. It was set aside as " + ini +
                                               ".damaged and the default settings are used.");
    // The set-aside copy must be byte for byte what was written, the embedded zero included.
    QCOMPARE(run.ReadFile("Glancer.ini.damaged"), std::string(kDamaged, sizeof kDamaged - 1));
  }
  TGlancerRun run;
  run.WriteFile("broken.idx", "not a dictionary at all");
  // Three entries that cannot open: a path with no file, a file that is not an index, and an
  // inactive entry with an empty name. The list still shows one row for each.
  run.WriteSet("GlancerDicts.ini",
               {{run.Path("missing.idx"), 1}, {run.Path("broken.idx"), 1}, {"", 0}});
  run.Start();
  QVERIFY(!run.Hint->Failed());
  QCOMPARE(run.Dicts->DictList->count(), 3);  // listed all the same, without names
  // A look-up with nothing usable open is a miss, not a failure.
  run.Hint->LookUp("word", true);
  QVERIFY(run.Hint->MissText().contains("word"));
  run.Stop();
  // Nothing lost: the set file keeps its entries.
  const std::string set = run.ReadFile("GlancerDicts.ini");
  QVERIFY(contains(set, "missing.idx") && contains(set, "broken.idx"));
}

void HintFormTest::countersAndNavigation() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  QVERIFY(run.Messages.isEmpty());
  QCOMPARE(run.Dicts->DictList->count(), 3);
  QCOMPARE(run.Dicts->DictList->item(1)->text(), QString("Beta"));
  run.Hint->LookUp("word", true);
  QVERIFY(run.Hint->isVisible());
  // The total of 4 counts records, not dictionaries: Alpha holds two for word and Beta and Gamma
  // one each. The label reads < name > [current/total].
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/4]"));
  QCOMPARE(run.Hint->TrayToolTip(), QString("[word] - Glancer"));
  const std::string page = run.ReadFile(run.Browser->Visited.last().toStdString());
  // The page starts with the word as its title and links the stylesheet by its path in the program
  // folder.
  QVERIFY(page.starts_with("<html><head><title>word</title>\r\n"));
  QVERIFY(contains(page, "href=\"" + run.Dir() + "record.css\"/>"));
  // Each article may name the files (pictures, sounds) of its own dictionary only.
  const auto dict = [&](const char* file) {
    return QStringList(QString::fromStdString(run.Path(file)));
  };
  QCOMPARE(run.Browser->Allowed, dict("a.idx"));
  // Each Next click moves one record, and the allowed list follows that record's own dictionary:
  // Alpha's second record, then Beta, then Gamma.
  const struct {
    QString label;
    QStringList allowed;
  } expected[] = {{"< Alpha > [2/4]", dict("a.idx")},
                  {"< Beta > [3/4]", dict("b.idx")},
                  {"< Gamma > [4/4]", dict("c.idx")}};
  for (const auto& e : expected) {
    run.Hint->NextButton->click();
    QCOMPARE(run.Hint->DictLabel->text(), e.label);
    QCOMPARE(run.Browser->Allowed, e.allowed);
  }
  QVERIFY(contains(run.ReadFile(run.Browser->Visited.last().toStdString()), "word in Gamma"));
  // pages counts the record files visited so far. After the miss below, the temporary folder holds
  // one file more than this, and it holds none after Stop.
  const int pages = run.Browser->Visited.size();
  // Next on the last record changes neither the label nor the page count, so no new page is
  // visited.
  run.Hint->NextButton->click();
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Gamma > [4/4]"));
  QCOMPARE(run.Browser->Visited.size(), pages);
  run.Hint->FirstButton->click();
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/4]"));
  QVERIFY(contains(run.ReadFile(run.Browser->Visited.last().toStdString()), "word in Alpha"));
  // Not found: the hint says so; the tray keeps the last word found.
  run.Hint->LookUp("nothing", true);
  QCOMPARE(run.Hint->DictLabel->text(), QString("<< - >>"));
  QVERIFY(run.Hint->MissText().contains("nothing"));
  QCOMPARE(run.Hint->TrayToolTip(), QString("[word] - Glancer"));
  QCOMPARE(run.Hint->QueryEdit->text(), QString("nothing"));
  // Every page was a file of its own; all are gone at exit.
  QCOMPARE(run.TempFilesLeft().size(), pages + 1);
  run.Stop();
  QVERIFY(run.TempFilesLeft().isEmpty());
}

// With the cursor at 990, 300, atCursor proposes 965, 292, which is 25 left and 8 up. 965 + 345
// overruns the 1000-wide desktop, so x is pulled back to 655, making right + 1 equal 1000, while y
// stays 292.
void HintFormTest::placementAtTheCursor() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  run.Hint->cursorPos = [] { return QPoint(990, 300); };
  run.Hint->LookUp("word", true);
  QCOMPARE(run.Hint->geometry().right() + 1, 1000);
  QCOMPARE(run.Hint->y(), 292);
  // A visible window is not moved by a look-up.
  run.Hint->cursorPos = [] { return QPoint(100, 100); };
  // wolf is only in Beta, so the label becomes [1/1] while the window keeps its place.
  run.Hint->LookUp("wolf", true);
  QCOMPARE(run.Hint->y(), 292);
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Beta > [1/1]"));
  // Shown from the dialogs or the options: where it was, not at the cursor.
  run.Hint->HideHintWindow();
  // Passing false shows the hidden window at its last place, although the test cursor has
  // meanwhile moved to 100, 100.
  run.Hint->LookUp("word", false);
  QVERIFY(run.Hint->isVisible());
  QCOMPARE(run.Hint->y(), 292);
}

// HideGlancer decides whether a tick with the cursor outside hides the window. With 0 the window
// stays and the tray image stays 0.
void HintFormTest::hideTimer_data() {
  QTest::addColumn<int>("hideGlancer");
  QTest::addColumn<bool>("hidden");
  QTest::newRow("HideGlancer 1") << 1 << true;
  QTest::newRow("HideGlancer 0") << 0 << false;
}

void HintFormTest::hideTimer() {
  QFETCH(int, hideGlancer);
  QFETCH(bool, hidden);
  TGlancerRun run;
  run.WriteThreeDicts();
  // Glancer.ini replaces the defaults: it names the set file itself.
  run.WriteFile("Glancer.ini",
                "[DICT]\r\nDictSetFile=GlancerDicts.ini\r\n[WINDOW]\r\nHideGlancer=" +
                    std::to_string(hideGlancer) + "\r\nHideTimeout=3\r\n");
  // HideTimeout=3 in this file becomes a 3000 ms interval: seconds times 1000.
  run.Start();
  QCOMPARE(run.Hint->Timer->interval(), 3000);
  run.Hint->LookUp("word", true);
  QVERIFY(run.Hint->Timer->isActive());
  // The default cursor 500, 400 lies inside the window, which atCursor placed at 475, 392, so the
  // cursor is 25 and 8 pixels in from its corner.
  run.Hint->HideTimerTick();  // the cursor is inside
  QVERIFY(run.Hint->isVisible());
  // 5, 5 is left of and above the window, so the next tick finds the cursor outside.
  run.Hint->cursorPos = [] { return QPoint(5, 5); };
  run.Hint->HideTimerTick();
  QCOMPARE(!run.Hint->isVisible(), hidden);
  // Here the tray image is 1 for hidden and 0 for shown.
  QCOMPARE(run.Hint->TrayImage(), hidden ? 1 : 0);
}

void HintFormTest::stayMode() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  run.Hint->LookUp("word", true);
  QVERIFY(run.Hint->State().AutoHide);
  QVERIFY(!run.Hint->FooterPanel->isVisible());
  // The text panel's height in hint mode, with no footer, is the reference for the Stay layout
  // below.
  const int fullText = run.Hint->TextPanel->height();
  run.Hint->StayButton->click();
  QVERIFY(!run.Hint->State().AutoHide);
  QVERIFY(run.Hint->FooterPanel->isVisible());
  QVERIFY(run.Hint->StayAction->isChecked());
  // Stay mode opens the footer, 19 pixels high as kFooterHeight, and the text panel ends above it.
  QCOMPARE(run.Hint->TextPanel->height(), fullText - 19);
  // Stay mode never ends by the timer.
  run.Hint->cursorPos = [] { return QPoint(5, 5); };
  run.Hint->HideTimerTick();
  QVERIFY(run.Hint->isVisible());
  // The action toggles, so triggering it in Stay mode returns to auto-hide and gives the text
  // panel its full height back.
  run.Hint->StayAction->trigger();  // F4 and the menu item
  QVERIFY(run.Hint->State().AutoHide);
  QVERIFY(!run.Hint->FooterPanel->isVisible());
  QCOMPARE(run.Hint->TextPanel->height(), fullText);
  // Hiding always leaves Stay mode.
  run.Hint->StayButton->click();
  // Hide is pressed while in Stay mode, which shows that hiding also resets AutoHide.
  run.Hint->HideButton->click();
  QVERIFY(!run.Hint->isVisible());
  QVERIFY(run.Hint->State().AutoHide);
  QCOMPARE(run.Hint->ShowHideAction->text(), QString("Show"));
  // The tray icon: a click shows the window in Stay mode, another hides it.
  run.Hint->TrayActivated(QSystemTrayIcon::Trigger);
  QVERIFY(run.Hint->isVisible());
  QVERIFY(!run.Hint->State().AutoHide);
  QVERIFY(run.Hint->FooterPanel->isVisible());
  QCOMPARE(run.Hint->ShowHideAction->text(), QString("Hide"));
  // A second Trigger on the shown window hides it. The Show/Hide action then shows it in Stay
  // mode, as the tray click did.
  run.Hint->TrayActivated(QSystemTrayIcon::Trigger);
  QVERIFY(!run.Hint->isVisible());
  run.Hint->ShowHideAction->trigger();
  QVERIFY(run.Hint->isVisible() && !run.Hint->State().AutoHide);
}

void HintFormTest::headerDragSnaps_data() {
  QTest::addColumn<int>("toLeft");
  QTest::addColumn<int>("expectedLeft");
  QTest::addColumn<int>("toTop");
  QTest::addColumn<int>("expectedTop");
  // The window is 345 by 274 on the 1000 by 800 desktop and kSnap is 10. A left or top of 9 is
  // within 9 pixels of the start and snaps to 0; a left or top of 10 stays where it is.
  QTest::newRow("9 from the left and top edges") << 9 << 0 << 9 << 0;
  QTest::newRow("10 from the left and top edges") << 10 << 10 << 10 << 10;
  // The window is 345 by 274 on a 1000 by 800 desktop.
  QTest::newRow("9 from the right and bottom edges") << 646 << 655 << 517 << 526;
  // Far-edge snapping: 646 + 345 = 991 is 9 short of 1000, so left becomes 1000 - 345 = 655, while
  // 645 + 345 = 990 is 10 short and stays. Likewise 517 + 274 = 791 snaps top to 526, and 516
  // stays.
  QTest::newRow("10 from the right and bottom edges") << 645 << 645 << 516 << 516;
}

void HintFormTest::headerDragSnaps() {
  QFETCH(int, toLeft);
  QFETCH(int, expectedLeft);
  QFETCH(int, toTop);
  QFETCH(int, expectedTop);
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  run.Hint->LookUp("word", true);
  // With the window at 300, 300, moving the mouse by toLeft - 300, toTop - 300 from the grab point
  // asks dragTo for a top-left of exactly toLeft, toTop before snapping.
  run.Hint->move(300, 300);
  const QPoint grab(60, 5);  // on the dictionary label
  QWidget* label = run.Hint->DictLabel;
  mouse(label, QEvent::MouseButtonPress, grab);
  QVERIFY(run.Hint->State().Dragging);
  mouse(label, QEvent::MouseMove, grab + QPoint(toLeft - 300, toTop - 300));
  QCOMPARE(run.Hint->pos(), QPoint(expectedLeft, expectedTop));
  mouse(label, QEvent::MouseButtonRelease, grab);
  QVERIFY(!run.Hint->State().Dragging);
  // Moving without a button pressed only keeps the window from hiding.
  mouse(label, QEvent::MouseMove, grab + QPoint(40, 40));
  QCOMPARE(run.Hint->pos(), QPoint(expectedLeft, expectedTop));
}

// A press at 8, 8 followed by a move to 58, 28 on the grip grows the size by 50 and 20, from 345
// by 274 to 395 by 294.
void HintFormTest::cornerResize() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  run.Hint->LookUp("word", true);
  // Stay mode comes first because the grip is part of the footer, which hint mode hides.
  run.Hint->StayButton->click();
  QWidget* grip = run.Hint->ResizeImage;
  mouse(grip, QEvent::MouseButtonPress, QPoint(8, 8));
  mouse(grip, QEvent::MouseMove, QPoint(58, 28));
  QCOMPARE(run.Hint->size(), QSize(395, 294));
  // Moving 908 left and up would give negative sizes, so the window stops at kMinimumSize, 180 by
  // 100.
  mouse(grip, QEvent::MouseMove, QPoint(-900, -900));
  QCOMPARE(run.Hint->size(), QSize(180, 100));  // the minimum holds
  mouse(grip, QEvent::MouseButtonRelease, QPoint(0, 0));
  // Resizing shares the Dragging flag with the header drag, and the release clears it.
  QVERIFY(!run.Hint->State().Dragging);
}

// Keys come from every active dictionary: Alpha has word and work, Beta has wolf and word, and
// Gamma has word and dictionary.
void HintFormTest::queryLineAndKeyList() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  run.Hint->LookUp("wolf", true);
  run.Hint->StayButton->click();
  QLineEdit* edit = run.Hint->QueryEdit;
  // The look-up sets the line through setText, whose busy flag keeps typed from firing, so no key
  // list opens.
  QCOMPARE(edit->text(), QString("wolf"));  // set by the look-up: no key list
  QVERIFY(!run.Hint->QueryList->isVisible());
  // Calling the line's own setText raises textChanged outside the bar's busy flag, so it counts as
  // typing: typed fires and the list fills with the keys beginning with wor, each key once.
  edit->setText("wor");
  QVERIFY(run.Hint->QueryList->isVisible());
  QStringList items;
  for (int i = 0; i < run.Hint->QueryCombo->count(); ++i)
    items << run.Hint->QueryCombo->itemText(i);
  QCOMPARE(items, (QStringList{"word", "work"}));
  // No key equals wor, so findText gives -1 and neither the combo nor the list has a current row.
  QCOMPARE(run.Hint->QueryCombo->currentIndex(), -1);
  // An exact key narrows the list to one row, selects it in both views and is looked up as well;
  // work exists only in Alpha.
  edit->setText("work");  // an exact match is selected
  QCOMPARE(run.Hint->QueryCombo->count(), 1);
  QCOMPARE(run.Hint->QueryCombo->currentIndex(), 0);
  QCOMPARE(run.Hint->QueryList->currentIndex().row(), 0);
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/1]"));
  // wo matches wolf, word and work. Their order comes from the reader, so only the set is checked,
  // and the key walk below addresses items by index.
  edit->setText("wo");
  items.clear();
  for (int i = 0; i < run.Hint->QueryCombo->count(); ++i)
    items << run.Hint->QueryCombo->itemText(i);
  // In Reader's order.
  QCOMPARE(items.size(), 3);
  QVERIFY(items.contains("wolf") && items.contains("word") && items.contains("work"));
  QCOMPARE(run.Hint->QueryCombo->currentIndex(), -1);
  // From no current row, Down goes to row 0, since min(-1 + 1, 2) = 0. Down again goes to row 1
  // and Up returns to row 0. Each step moves the combo and the list together.
  QTest::keyClick(edit, Qt::Key_Down);
  QCOMPARE(run.Hint->QueryCombo->currentText(), items[0]);
  QTest::keyClick(edit, Qt::Key_Down);
  QCOMPARE(run.Hint->QueryCombo->currentText(), items[1]);
  QTest::keyClick(edit, Qt::Key_Up);
  QCOMPARE(run.Hint->QueryCombo->currentText(), items[0]);
  QTest::keyClick(edit, Qt::Key_Down);
  // Enter with the list open takes the current row into the line, which counts as typing, and then
  // closes the list.
  QTest::keyClick(edit, Qt::Key_Return);
  QCOMPARE(edit->text(), items[1]);
  QVERIFY(!run.Hint->QueryList->isVisible());
  edit->setText("word");
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/4]"));
  // Leaving the query line closes the list.
  edit->setText("wo");
  QVERIFY(run.Hint->QueryList->isVisible());
  // Tab is not a popup reason, so the filter closes the list; a focus loss to a menu would have
  // kept it open.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &out);
  QVERIFY(!run.Hint->QueryList->isVisible());
  edit->setText("word");
  // Escape goes out as escapePressed from lineKey, and the window is hidden after it.
  QTest::keyClick(edit, Qt::Key_Escape);
  QVERIFY(!run.Hint->isVisible());
  run.Stop();
  // The last query is saved at shutdown as LastKey.
  QVERIFY(contains(run.ReadFile("Glancer.ini"), "LastKey=word\r\n"));
}

void HintFormTest::keyListLimit_data() {
  QTest::addColumn<int>("querySize");
  QTest::addColumn<int>("limit");
  QTest::addColumn<int>("listed");
  // QuerySize caps the keys listed. With 2, two of the three wo keys are listed. 5000 is above the
  // ceiling of 1000, so the limit becomes 1000 and all three keys fit.
  QTest::newRow("2") << 2 << 2 << 2;
  QTest::newRow("5000: capped") << 5000 << 1000 << 3;
}

void HintFormTest::keyListLimit() {
  QFETCH(int, querySize);
  QFETCH(int, limit);
  QFETCH(int, listed);
  TGlancerRun run;
  run.WriteThreeDicts();
  run.WriteFile("Glancer.ini", "[DICT]\r\nDictSetFile=GlancerDicts.ini\r\n[KEYLIST]\r\nQuerySize=" +
                                   std::to_string(querySize) + "\r\n");
  run.Start();
  QCOMPARE(run.Hint->KeyListLimit(), limit);
  run.Hint->ToggleStay();
  run.Hint->QueryEdit->setText("wo");
  QCOMPARE(run.Hint->QueryCombo->count(), listed);
}

// Needs the morphology files that the fixture copies from the build folder; the assertion message
// names them.
void HintFormTest::morphology() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  QVERIFY2(run.Hint->State().MorphologyAvailable,
           "mcr.so, zal.mcr and Glossa.so beside the program");
  // dictionaries is not a key, but its dictionary form is. The tray shows dictionary and the
  // article comes from Gamma, while the query line keeps the word as taken.
  run.Hint->LookUp("dictionaries", true);
  QVERIFY(run.Hint->isVisible());
  QCOMPARE(run.Hint->TrayToolTip(), QString("[dictionary] - Glancer"));
  QCOMPARE(run.Hint->QueryEdit->text(), QString("dictionaries"));
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Gamma > [1/1]"));
  // Switched off: the word is looked up as taken.
  run.Hint->HideHintWindow();
  // Turning MORFO Enabled off in the settings makes the same word a plain miss.
  run.Hint->Glancer().SetInt("MORFO", "Enabled", 0);
  run.Hint->LookUp("dictionaries", true);
  QVERIFY(run.Hint->MissText().contains("dictionaries"));
  run.Stop();

  // zal.mcr present, mcr.so missing: not available although Glossa loads.
  TGlancerRun without;
  // The copied folder keeps zal.mcr but loses mcr.so before start-up, so morphology is reported
  // unavailable.
  QFile::remove(QString::fromStdString(without.Path("mcr.so")));
  without.Start();
  QVERIFY(!without.Hint->State().MorphologyAvailable);
  without.Options->LoadControls();
  // The options show the same: the morphology switch and its browse button are disabled, while the
  // about button stays usable.
  QVERIFY(!without.Options->MorfoCheck->isEnabled());
  QVERIFY(!without.Options->BrowseMcrButton->isEnabled());
  QVERIFY(without.Options->AboutMcrButton->isEnabled());
}

// running and mice are keys in Delta as well as inflected forms of run and mouse.
void HintFormTest::takenWordThatIsAKey() {
  TGlancerRun run;
  run.WriteDict("d.idx", testdicts::simple("Delta", {"running", "run", "mouse", "mice"}));
  run.WriteSet("GlancerDicts.ini", {{run.Path("d.idx"), 1}});
  run.Start();
  QVERIFY(run.Hint->State().MorphologyAvailable);
  // Looked up as taken, with a cross-reference to its dictionary form below the article.
  for (const auto& [taken, form] : {std::pair{"running", "run"}, std::pair{"mice", "mouse"}}) {
    // Each is looked up as written, as the tray shows, and its page links the dictionary form
    // through a vlref reference.
    run.Hint->LookUp(taken, true);
    QCOMPARE(run.Hint->TrayToolTip(), QString("[%1] - Glancer").arg(taken));
    const std::string page = run.ReadFile(run.Browser->Visited.last().toStdString());
    QVERIFY2(contains(page, std::string(taken) + " in Delta"), page.c_str());
    QVERIFY2(contains(page, "<a href=\"vlref:" + std::string(form) + "\">" + form + "</a>"),
             page.c_str());
  }
  // A word that is its own dictionary form, and one read through its form, link nothing.
  for (const char* word : {"run", "runs"}) {
    // run is its own form, and runs is not a key and resolves to run. So both show [run], and
    // neither page carries a vlref link.
    run.Hint->LookUp(word, true);
    QCOMPARE(run.Hint->TrayToolTip(), QString("[run] - Glancer"));
    QVERIFY(!contains(run.ReadFile(run.Browser->Visited.last().toStdString()), "vlref:"));
  }
}

void HintFormTest::dictionariesDialog() {
  TGlancerRun run;
  // Gamma starts inactive, so word counts 3: Alpha's two records and Beta's one.
  run.WriteThreeDicts(1, 0);
  run.WriteDict("d.idx", testdicts::simple("Delta", {"word", "dove"}));
  run.Start();
  TDictForm* f = run.Dicts;
  TOpenedDicts& dicts = run.Hint->State().Dicts;
  // Row 2 is Gamma. The list's check mark and the state's activity agree with the set file.
  QCOMPARE(f->DictList->item(2)->checkState(), Qt::Unchecked);  // Active=0 in the set
  QCOMPARE(dicts.IsActiveDict(f->ItemId(2)), 0);
  run.Hint->LookUp("word", true);
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/3]"));

  // Add: listed checked at the bottom, lowest priority.
  run.FileDialogs.openAnswers.push_back({QString::fromStdString(run.Path("d.idx"))});
  // The added Delta goes last and active, which raises the count to 4.
  f->AddButton->click();
  QCOMPARE(f->DictList->count(), 4);
  QCOMPARE(f->DictList->item(3)->text(), QString("Delta"));
  QCOMPARE(f->DictList->item(3)->checkState(), Qt::Checked);
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/4]"));
  // No answer is queued for this second click.
  f->AddButton->click();  // cancelled
  QCOMPARE(f->DictList->count(), 4);

  // Check marks: every dictionary set from its box.
  f->DictList->item(0)->setCheckState(Qt::Unchecked);
  // Unchecking Alpha deactivates it at once, and the shown word is looked up again. Beta and Delta
  // hold word and Gamma is still off, so the label reads [1/2].
  QCOMPARE(dicts.IsActiveDict(f->ItemId(0)), 0);
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Beta > [1/2]"));
  f->DictList->item(0)->setCheckState(Qt::Checked);

  // Up and Down move the item and the priority together; the ends do nothing.
  f->DictList->setCurrentRow(3);
  // Up on row 3 swaps Delta with Gamma in the list and keeps the selection on Delta. It also moves
  // Delta in the state's priority order, which WrapperAt(2) shows.
  f->UpButton->click();
  QCOMPARE(f->DictList->item(2)->text(), QString("Delta"));
  QCOMPARE(f->DictList->currentRow(), 2);
  QCOMPARE(dicts.WrapperAt(2)->Id, f->ItemId(2));
  f->DictList->setCurrentRow(2);
  // From row 2, two clicks bring Delta to the top, and the third finds it already first. As the
  // top dictionary, Delta now leads the look-up.
  for (int i = 0; i < 3; ++i) f->UpButton->click();
  QCOMPARE(f->DictList->item(0)->text(), QString("Delta"));
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Delta > [1/4]"));
  const int pages = run.Browser->Visited.size();
  f->UpButton->click();  // the first: nothing, no look-up
  QCOMPARE(run.Browser->Visited.size(), pages);
  f->DictList->setCurrentRow(3);
  f->DownButton->click();  // the last: nothing
  QCOMPARE(run.Browser->Visited.size(), pages);
  f->DictList->setCurrentRow(0);
  // Down from row 0 puts Alpha back first, so the next look-up leads with Alpha again.
  f->DownButton->click();
  QCOMPARE(f->DictList->item(1)->text(), QString("Delta"));
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/4]"));

  // Remove the one shown: the next look-up shows the word from the others.
  f->DictList->setCurrentRow(0);
  // Removing Alpha leaves Delta first. Beta and Delta hold word and Gamma is inactive, so the
  // label reads [1/2].
  f->RemoveButton->click();
  QCOMPARE(f->DictList->count(), 3);
  QCOMPARE(dicts.Count(), 3);
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Delta > [1/2]"));
  f->DictList->setCurrentRow(-1);
  f->RemoveButton->click();  // nothing selected
  QCOMPARE(f->DictList->count(), 3);

  // The set file changes only at the next save, in list order with the activity.
  QVERIFY(contains(run.ReadFile("GlancerDicts.ini"), "a.idx"));
  run.Stop();
  const std::string set = run.ReadFile("GlancerDicts.ini");
  QVERIFY(!contains(set, "a.idx"));
  // After the save a.idx is gone, and the order d, b, c matches the Up and Down moves above.
  QVERIFY(set.find("d.idx") < set.find("b.idx") && set.find("b.idx") < set.find("c.idx"));
  QVERIFY(contains(set, "c.idx\r\nActive=0\r\n"));
}

void HintFormTest::optionsOkAndCancel() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  // The look-up fills the query line with word, which OK shows again later.
  run.Hint->LookUp("word", false);
  run.Hint->HideHintWindow();
  TOptionsForm* o = run.Options;
  o->LoadControls();
  QCOMPARE(o->DictSetFileEdit->text(), QString("GlancerDicts.ini"));
  QVERIFY(o->CtrlCCCheck->isChecked() && o->CtrlInsInsCheck->isChecked());
  // Cancel: nothing stored.
  o->HideTimeoutSpin->setValue(7);
  o->CtrlCCCheck->setChecked(false);
  // After Cancel, HideTimeout is still the missing value 16777215 and no settings file has been
  // written.
  o->CancelButton->click();
  QCOMPARE(run.Hint->Glancer().GetInt("WINDOW", "HideTimeout"), 16777215);
  QVERIFY(!QFile::exists(QString::fromStdString(run.Path("Glancer.ini"))));
  // OK: stored, saved, applied; the query line's word is shown.
  o->LoadControls();
  o->HideTimeoutSpin->setValue(4);
  o->CtrlCCCheck->setChecked(false);
  o->HideGlancerCheck->setChecked(false);
  // OK stores the controls and writes Glancer.ini without any Stop. It applies the 4-second
  // timeout and shows the line's word again with HideGlancer off.
  o->OkButton->click();
  QCOMPARE(run.Hint->Timer->interval(), 4000);
  QVERIFY(run.Hint->isVisible());
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/4]"));
  const std::string ini = run.ReadFile("Glancer.ini");
  for (const char* line : {"HideTimeout=4\r\n", "CtrlCC=0\r\n", "CtrlInsIns=1\r\n",
                           "HideGlancer=0\r\n", "Enabled=1\r\n", "LastKey=word\r\n"}) {
    QVERIFY2(contains(ini, line), line);
  }
  // The about button's text reaches the test through the message boxes, with the caption MCR.
  o->AboutMcrButton->click();
  QCOMPARE(run.Messages.last(), "MCR|" + TOptionsForm::AboutMcrText());
}

void HintFormTest::renamedSetFile() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.WriteDict("d.idx", testdicts::simple("Delta", {"word"}));
  run.WriteSet("other.ini", {{run.Path("d.idx"), 1}});
  run.Start();
  run.Dicts->DictList->setCurrentRow(0);
  // Alpha is removed from the current list before the switch, so the test can see which list gets
  // saved into the old set file.
  run.Dicts->RemoveButton->click();  // Alpha out of the current list
  TOptionsForm* o = run.Options;
  o->LoadControls();
  run.FileDialogs.openAnswers.push_back({QString::fromStdString(run.Path("other.ini"))});
  o->BrowseDictSetFileButton->click();
  QCOMPARE(o->DictSetFileEdit->text(), QString::fromStdString(run.Path("other.ini")));
  QCOMPARE(run.FileDialogs.requests.back().filter, QString("INI files|*.ini|All files|*.*"));
  o->OkButton->click();
  // The current list went into the set it came from; the new one was read as it was.
  const std::string previous = run.ReadFile("GlancerDicts.ini");
  QVERIFY(!contains(previous, "a.idx") && contains(previous, "b.idx"));
  QCOMPARE(run.Dicts->DictList->count(), 1);
  QCOMPARE(run.Dicts->DictList->item(0)->text(), QString("Delta"));
  QCOMPARE(run.ReadFile("other.ini"),
           "[DICTIONARY]\r\nDictFile=" + run.Path("d.idx") + "\r\nActive=1\r\n\r\n");
  // A name that names no file: the message, and the dictionaries stay.
  o->LoadControls();
  // A relative name is resolved against the program folder, as the full path in the message shows.
  o->DictSetFileEdit->setText("nowhere.ini");
  o->OkButton->click();
  QCOMPARE(run.Messages.last(), "Error|Dictionary set file doesn't exist: " +
                                    QString::fromStdString(run.Path("nowhere.ini")));
  QCOMPARE(run.Dicts->DictList->count(), 1);
}

void HintFormTest::badWords() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  run.Hint->LookUp("", true);  // the empty word shows nothing
  QVERIFY(!run.Hint->isVisible());
  // Misses: the hint shows the word, cut short, and writes no record file.
  const std::string megabyte(1 << 20, 'w');
  // A megabyte-long miss is shown as its first 80 characters followed by an ellipsis, U+2026, in
  // bold above Not found.
  run.Hint->LookUp(megabyte, true);
  QVERIFY(run.Hint->isVisible());
  QCOMPARE(run.Hint->MissText(), "<b>" + QString(80, 'w') + QChar(0x2026) + "</b><br>Not found");
  // A word with stray leading bytes still shows its readable rest in the miss text.
  run.Hint->LookUp("\xff\xfe broken", true);
  QVERIFY(run.Hint->MissText().contains(" broken"));
  // 300 characters miss too, and none of these misses leaves a record file in the temporary
  // folder.
  run.Hint->LookUp(std::string(300, 'x'), true);
  QCOMPARE(run.Hint->DictLabel->text(), QString("<< - >>"));
  QVERIFY(run.TempFilesLeft().isEmpty());
  // With surrounding spaces the word is not a key.
  run.Hint->LookUp(" word ", true);
  // The spaces stay in the miss text: the word is neither trimmed nor found.
  QVERIFY(run.Hint->MissText().contains(" word "));
}

void HintFormTest::referencesAndBack() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  run.Hint->LookUp("word", true);
  QVERIFY(!run.Hint->BackButton->isVisible());
  // Emitting the browser's referenceClicked is how the test follows a link. It looks wolf up,
  // updates the query line and starts a way back.
  emit run.Hint->TextBrowser->referenceClicked("wolf");
  QCOMPARE(run.Hint->DictLabelText(), QString("< Beta > [1/1]"));
  QCOMPARE(run.Hint->QueryEdit->text(), QString("wolf"));
  QVERIFY(run.Hint->BackButton->isVisible());
  // A reference to a key no dictionary holds says so; Back still returns.
  emit run.Hint->TextBrowser->referenceClicked("nowhere");
  QVERIFY(run.Hint->MissText().contains("nowhere"));
  // Back from the miss restores the Beta page and clears the miss text. BackAction then steps once
  // more, to the first word.
  run.Hint->BackButton->click();
  QCOMPARE(run.Hint->DictLabelText(), QString("< Beta > [1/1]"));
  QVERIFY(run.Hint->MissText().isEmpty());
  run.Hint->BackAction->trigger();
  QCOMPARE(run.Hint->DictLabelText(), QString("< Alpha > [1/4]"));
  QCOMPARE(run.Hint->QueryEdit->text(), QString("word"));
  QVERIFY(!run.Hint->BackButton->isVisible());
  run.Hint->GoBack();  // nothing left to go back to
  QCOMPARE(run.Hint->DictLabelText(), QString("< Alpha > [1/4]"));
  // A look-up of its own starts a new way back.
  emit run.Hint->TextBrowser->referenceClicked("wolf");
  // Following the reference to wolf builds a history, but a direct look-up discards it.
  run.Hint->LookUp("work", true);
  QVERIFY(!run.Hint->CanGoBack());
  QVERIFY(!run.Hint->BackButton->isVisible());
}

void HintFormTest::missShowsTheWord() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  run.Hint->LookUp("nothing", false);  // not by a chord: a hidden window stays hidden
  QVERIFY(!run.Hint->isVisible());
  run.Hint->LookUp("nothing", true);
  QVERIFY(run.Hint->isVisible());
  // The miss is shown as the bold word, a line break and Not found, with the record view hidden in
  // its place.
  QCOMPARE(run.Hint->MissText(), QString("<b>nothing</b><br>Not found"));
  QVERIFY(!run.Hint->TextBrowser->isVisible());
  QCOMPARE(run.Hint->DictLabelText(), QString("<< - >>"));
  run.Hint->NextRecord();  // nothing to walk
  QCOMPARE(run.Hint->DictLabelText(), QString("<< - >>"));
  // It hides as any hint does.
  run.Hint->cursorPos = [] { return QPoint(5, 5); };
  run.Hint->HideTimerTick();
  QVERIFY(!run.Hint->isVisible());
  // A hit afterwards clears the miss text and brings the record view back.
  run.Hint->LookUp("word", true);
  QVERIFY(run.Hint->MissText().isEmpty());
  QVERIFY(run.Hint->TextBrowser->isVisible());
  // The text of the language file.
  run.Hint->Localizer()->setLocaleId(1049);
  // After the locale is switched and everything retranslated, the miss text's second line comes
  // from the language file.
  run.Hint->Localizer()->translateAll();
  run.Hint->LookUp("nichts", true);
  QCOMPARE(run.Hint->MissText(), QString("<b>nichts</b><br>Не найдено"));
}

void HintFormTest::headerKeepsTheCounter() {
  TGlancerRun run;
  // The name is far wider than the header, so the label must cut the name and never the counter.
  const std::string name = "A Very Long Dictionary Name That Goes On And On Past The Header";
  run.WriteDict("long.idx", testdicts::simple(name, {"word"}));
  run.WriteSet("GlancerDicts.ini", {{run.Path("long.idx"), 1}});
  run.Start();
  run.Hint->LookUp("word", true);
  QCOMPARE(run.Hint->DictLabelText(), "< " + QString::fromStdString(name) + " > [1/1]");
  // At the designed width and at the minimum width of 180, the shown text keeps its start, ends
  // with an ellipsis before > [1/1], and measures no wider than the label's contents rectangle.
  // DictLabelText still returns the full text.
  for (int width : {345, 180}) {
    run.Hint->resize(width, 274);
    const QString shown = run.Hint->DictLabel->text();
    QVERIFY2(shown.startsWith("< A ") && shown.endsWith(QChar(0x2026) + QString(" > [1/1]")),
             qPrintable(shown));
    QVERIFY(QFontMetrics(run.Hint->DictLabel->font()).horizontalAdvance(shown) <=
            run.Hint->DictLabel->contentsRect().width());
  }
}

// Under the Russian file no English is left in any window, menu or message.
void HintFormTest::wholeInRussian() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.WriteFile("Glancer.ini",
                "[DICT]\r\nDictSetFile=GlancerDicts.ini\r\n\r\n[Locale]\r\nLocaleID=1049\r\n");
  run.Start();
  run.Hint->LookUp("word", true);
  // Stay mode and the About box are opened so that their texts are among those checked.
  run.Hint->StayButton->click();
  run.About->ShowWithCaption("Glancer");
  // Product names and the dictionaries' own names.
  const QStringList allowed = {"Glancer", "Lexaro", "Mossfox", "MCR",   "Hunspell", "WordNet", "OK",
                               "Ctrl",    "Ins",    "F4",      "Alpha", "Beta",     "Gamma"};
  // left gathers whatever visibletexts::english reports for each window's texts given the allowed
  // words. Any entry fails the test, and the entries are printed joined by line breaks.
  QStringList left;
  for (QWidget* w : std::initializer_list<QWidget*>{run.Hint, run.Dicts, run.About, run.Options}) {
    left << visibletexts::english(visibletexts::of(w), allowed);
  }
  QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
  // The language file's keys are the part of each line before the first '='.
  const QStringList messages = [&] {
    QStringList items;
    const QString file = QString::fromStdString(run.ReadFile("Glancer_RUS.lng"));
    for (const QString& line : file.split('\n')) items << line.section('=', 0, 0);
    return items;
  }();
  // Every message key that messageKeys finds under the two source folders must have a line in the
  // language file.
  for (const QString& key :
       visibletexts::messageKeys(LEXARO_SOURCE_DIR, {"glancer", "client/ui"})) {
    QVERIFY2(messages.contains(key), qPrintable("no message " + key + " in Glancer_RUS.lng"));
  }
}

// An event FIFO open to other users cannot be used: Glancer says why once, and the
// look-up command says the same rather than that no Glancer runs.
void HintFormTest::refusedEventsAreTold() {
  TGlancerRun run;
  run.WriteThreeDicts();
  const QString fifo = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + kLookUpEventName;
  // The FIFO is made under this run's XDG_RUNTIME_DIR before start-up, owner-only through mkfifo.
  // It is then given read and write permission for others, so Glancer finds it already there.
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QVERIFY(QFile::setPermissions(
      fifo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
  run.Start();
  const QString why = fifo + " is open to other users";
  // The refusal is reported once, as the only notice, and the chords stay off.
  QCOMPARE(run.Hint->Notices(), QStringList{"Key chords are off: " + why});
  std::string error;
  // The look-up command, run in the same environment, fails with the same reason in lower case
  // instead of reporting that no Glancer runs.
  QCOMPARE(lookupcommand::signalRunningGlancer(&error), lookupcommand::TResult::Failed);
  QCOMPARE(QString::fromStdString(error), "key chords are off: " + why);
  run.Stop();
}

void HintFormTest::notOpenedKeepOrRemove() {
  // 25 files that are gone and one that is no index, around one that opens.
  std::vector<std::pair<std::string, int>> set;
  // The names are relative and are resolved against the program folder, as the full paths in the
  // box show.
  for (int i = 0; i < 25; ++i) set.push_back({"gone" + std::to_string(i) + ".idx", 1});
  set.push_back({"broken.idx", 1});
  set.push_back({"a.idx", 1});
  auto prepare = [&set](TGlancerRun& run) {
    run.WriteDict("a.idx", testdicts::simple("Alpha", {"word"}));
    run.WriteFile("broken.idx", "not a dictionary at all");
    run.WriteSet("GlancerDicts.ini", set);
  };
  {
    // Keep (what Enter does): nothing changes, the dialog says why each is not open.
    TGlancerRun run;
    prepare(run);
    run.Start();
    QCOMPARE(run.Messages.size(), 1);
    const QString box = run.Messages[0];
    QVERIFY(box.startsWith("Error|"));
    // The box names the first 20 failures, gone0 to gone19. It folds the other six, gone20 to
    // gone24 and broken.idx, into a count: 26 - 20 = 6.
    QVERIFY(box.contains(QString::fromStdString(run.Path("gone19.idx"))));
    QVERIFY(!box.contains("gone20.idx"));
    QVERIFY(box.contains("... and 6 more"));
    QVERIFY(!box.contains(QString::fromStdString(run.Path("a.idx"))));
    // Keep lists all 27 entries, each failed one with a tooltip giving its path and reason. Alpha,
    // which opened, has no tooltip.
    QCOMPARE(run.Dicts->DictList->count(), 27);
    QCOMPARE(run.Dicts->DictList->item(0)->toolTip(),
             "Not opened: " + QString::fromStdString(run.Path("gone0.idx")) + " (no such file)");
    QVERIFY(
        run.Dicts->DictList->item(25)->toolTip().endsWith("(not an index file, or a damaged one)"));
    QCOMPARE(run.Dicts->DictList->item(26)->text(), QString("Alpha"));
    QVERIFY(run.Dicts->DictList->item(26)->toolTip().isEmpty());
    // Keep also saves the failed entries back at shutdown.
    run.Stop();
    const std::string saved = run.ReadFile("GlancerDicts.ini");
    QVERIFY(contains(saved, "gone24.idx") && contains(saved, "broken.idx"));
  }
  TGlancerRun run;
  prepare(run);
  // Remove is the answer this time. The failures leave both the list and the set file, the file
  // before any Stop.
  run.RemoveAnswer = true;
  run.Start();
  QCOMPARE(run.Messages.size(), 1);
  QCOMPARE(run.Dicts->DictList->count(), 1);
  QCOMPARE(run.Dicts->DictList->item(0)->text(), QString("Alpha"));
  // Out of the set file at once: the next start does not ask again.
  const std::string saved = run.ReadFile("GlancerDicts.ini");
  QVERIFY(!contains(saved, "gone") && !contains(saved, "broken") && contains(saved, "a.idx"));
  run.Stop();
  run.Messages.clear();
  // The same fixture starts again after Stop, and the cleaned set file raises no box.
  run.Start();
  QVERIFY(run.Messages.isEmpty());
  QCOMPARE(run.Dicts->DictList->count(), 1);

  // Added from the dialog: the same box; Remove closes it.
  run.FileDialogs.openAnswers.push_back({QString::fromStdString(run.Path("broken.idx"))});
  // Adding broken.idx by hand asks the same question, and with Remove the file is not added.
  run.Dicts->AddButton->click();
  QCOMPARE(run.Messages.size(), 1);
  QCOMPARE(run.Dicts->DictList->count(), 1);
  run.RemoveAnswer = false;
  run.FileDialogs.openAnswers.push_back({QString::fromStdString(run.Path("broken.idx"))});
  // With Keep the file joins the list, named by its file name since no title could be read.
  run.Dicts->AddButton->click();
  QCOMPARE(run.Dicts->DictList->count(), 2);
  QCOMPARE(run.Dicts->DictList->item(1)->text(), QString("broken.idx"));
}

void HintFormTest::recordFileNotWritten() {
  TGlancerRun run;
  run.WriteThreeDicts();
  run.Start();
  // A temporary folder that does not exist makes writing the record file fail.
  const QString missing = run.TempDir() + "gone/";
  run.Hint->setTempDir(missing);
  run.Hint->LookUp("word", true);
  QVERIFY(run.Hint->isVisible());
  // Nothing is navigated. The error label takes the record view's place, while the label still
  // reads [1/4].
  QVERIFY(run.Browser->Visited.isEmpty());
  // What failed, in place of a blank page.
  QVERIFY2(run.Hint->RecordError().startsWith("Unable to write a record file in " + missing),
           qPrintable(run.Hint->RecordError()));
  QVERIFY(run.Hint->RecordErrorLabel->isVisible());
  QVERIFY(!run.Hint->TextBrowser->isVisible());
  QCOMPARE(run.Hint->DictLabel->text(), QString("< Alpha > [1/4]"));
  // Once the folder is back, Next writes and visits a page, and the error is cleared.
  run.Hint->setTempDir(run.TempDir());
  run.Hint->NextButton->click();
  QVERIFY(run.Hint->RecordError().isEmpty());
  QVERIFY(!run.Hint->RecordErrorLabel->isVisible());
  QVERIFY(run.Hint->TextBrowser->isVisible());
  QCOMPARE(run.Browser->Visited.size(), 1);
}

void HintFormTest::storedBoundsFitted_data() {
  QTest::addColumn<QString>("view");
  // First row: both sizes are missing, so the designed 345 by 274 is centred on the area 0, 24,
  // 1000 by 776. That gives x = (1000 - 345) / 2 = 327 and y = 24 + (776 - 274) / 2 = 275.
  QTest::addColumn<QRect>("fitted");
  // The screens leave 1000 by 776 below a panel 24 high.
  QTest::newRow("sides missing, corner far off")
      << "Left=2000000000\r\nTop=2000000000\r\nWidth=16777215\r\nHeight=16777215"
      << QRect((1000 - 345) / 2, 24 + (776 - 274) / 2, 345, 274);
  // 300 by 200 fits, so only the corner is pulled in: x to 1000 - 300 = 700 and y to the area's
  // top, 24.
  QTest::newRow("corner far off") << "Left=2147483647\r\nTop=-2147483647\r\nWidth=300\r\nHeight=200"
                                  << QRect(700, 24, 300, 200);
  // Top 0 lies under the 24-pixel panel and is pushed down to 24, while left 10 stays.
  QTest::newRow("under the panel")
      << "Left=10\r\nTop=0\r\nWidth=300\r\nHeight=200" << QRect(10, 24, 300, 200);
  // 790 is taller than the 776-pixel area, so the stored rectangle is dropped for the centred
  // designed size.
  QTest::newRow("taller than the area") << "Left=0\r\nTop=0\r\nWidth=300\r\nHeight=790"
                                        << QRect((1000 - 345) / 2, 24 + (776 - 274) / 2, 345, 274);
}

void HintFormTest::storedBoundsFitted() {
  QFETCH(QString, view);
  QFETCH(QRect, fitted);
  TGlancerRun run;
  // Area is read only when start-up calls availableArea, so it is set before Start.
  run.Area = QRect(0, 24, 1000, 776);
  run.WriteFile("Glancer.ini", "[VIEW]\r\n" + view.toStdString() + "\r\n");
  run.Start();
  QCOMPARE(run.Hint->geometry(), fitted);
  run.Stop();
  // What is saved is what was fitted.
  const std::string ini = run.ReadFile("Glancer.ini");
  // Each fitted value must appear in the saved file as a whole CRLF-ended line.
  for (const std::string& line :
       {"Left=" + std::to_string(fitted.left()), "Top=" + std::to_string(fitted.top()),
        "Width=" + std::to_string(fitted.width()), "Height=" + std::to_string(fitted.height())}) {
    QVERIFY2(contains(ini, line + "\r\n"), line.c_str());
  }
}

// QTEST_MAIN supplies main, which creates the application object the widgets need and runs every
// private slot.
QTEST_MAIN(HintFormTest)
#include "hintform_test.moc"
