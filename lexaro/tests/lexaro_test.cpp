/*
 * Drives the main query window of the dictionary program end to end, in a temporary copy of the
 * program directory. The tests start it against prepared settings and set files, type, navigate,
 * open cards, and use the dictionary bar and its menu, the options and information dialogs, word
 * forms, spelling suggestions and the Russian interface. Each test builds a TProgramDir, writes
 * files into it, calls start, then checks the form and reads the files back, often after the form
 * is destroyed so that its exit saves have run. The fixture's fakes answer message boxes and file
 * dialogs, so their texts and requests can be compared directly. main runs three test objects in
 * one application, passing each only the test names it owns.
 */
#include "lexaro/tests/lexaro_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "client/ui/aboutform.h"
#include "client/ui/application.h"
#include "client/ui/browser.h"
#include "client/ui/localizer.h"
#include "client/ui/sortedlist.h"
#include "client/ui/tests/visibletexts.h"
#include "lexaro/cardregistry.h"
#include "lexaro/dictbar.h"
#include "lexaro/infoform.h"
#include "lexaro/keylistbox.h"
#include "lexaro/optionsform.h"
#include "lexaro/queryform.h"
#include "lexaro/tests/fixture.h"
#include "lexaro/tests/keylist_test.h"
#include "lexaro/tests/remote_test.h"
#include "lexaro/textform.h"

namespace {

// The keys of the list, below the lines above them.
QStringList keys(const TQueryForm& f) {
  QStringList out;
  // Starting at headCount keeps notes such as Not found out of the keys.
  for (int i = f.KeyList->headCount(); i < f.KeyList->count(); ++i) out << f.KeyList->text(i);
  return out;
}

// The lines above the keys, as shown.
QStringList head(const TQueryForm& f) {
  QStringList out;
  // Uses shown rather than text, so a note reads as displayed, such as "mouse ← mice".
  for (int i = 0; i < f.KeyList->headCount(); ++i) out << f.KeyList->shown(i);
  return out;
}

// One bool per dictionary-bar button, in bar order; the tests read it as each dictionary's active
// state.
QList<bool> pressed(const TQueryForm& f) {
  QList<bool> out;
  for (QToolButton* b : f.DictBar->buttons()) out << b->isChecked();
  return out;
}

// The bar and the menu items work with dictionary Ids, not with positions.
int idAt(TQueryForm& f, int i) { return f.State().Dicts.WrapperAt(i)->Id; }

// Runs check on the modal dialog that opens next, then lets it go.
void whenModal(std::function<void(QWidget*)> check) {
  // A zero timeout runs once control reaches an event loop, and the modal dialog's own loop is
  // one, so the check finds the dialog open; the check must close it, or the call that opened it
  // never returns.
  QTimer::singleShot(0, [check] {
    QWidget* w = QApplication::activeModalWidget();
    // A failed QVERIFY returns only from this lambda, not from the test.
    QVERIFY(w);
    check(w);
  });
}

// Lines as idxc takes them: the key, a tab, then the article.
const QStringList kFruit = {"apple\tA round fruit of the orchard.", "apricot\tA stone fruit.",
                            "banana\tA long yellow fruit.", "cherry\tA small red fruit."};
// Trees shares the key apple with Fruit, so looking up apple finds both.
const QStringList kTrees = {"ash\tA tree of the olive family.", "birch\tA tree with white bark.",
                            "apple\tThe tree that bears apples."};

// Two dictionaries in the default set, both active.
void twoDicts(TProgramDir& p) {
  // Fruit gets a short bar text; Trees gets an empty icon text, so its button shows its Id.
  QString fruit = p.dict("fruit.idx", kFruit, {"--name", "Fruit", "--icon-text", "Fr"});
  QString trees = p.dict("trees.idx", kTrees,
                         {"--name", "Trees", "--info", "Trees of Europe", "-m", "INFO.IconText="});
  p.writeSet("LexaroDicts.ini", {{fruit, 1}, {trees, 1}});
}

}  // namespace

// With no files at all, the program reports the missing set file and opens empty at its default
// size; at exit it writes a settings file with its defaults and creates the set file it named.
void TQueryFormTest::firstStart() {
  TProgramDir p;
  {
    // The form lives only inside this block, so its destructor writes the files before they are
    // read below.
    auto f = p.start();
    QVERIFY(!f->Failed());
    QCOMPARE(p.messages.shown,
             QStringList{"Error: Dictionary set file doesn't exist: " + p.file("LexaroDicts.ini")});
    QCOMPARE(f->State().Dicts.Count(), 0);
    QCOMPARE(f->windowTitle(), QString("Mossfox Shell"));
    QCOMPARE(f->size(), QSize(211, 319));
  }
  QVERIFY(QFile::exists(p.file("LexaroDicts.ini")));
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", "QuerySize"), QString("50"));
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", "QueryDelay"), QString("10"));
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", "KeyHistorySize"), QString("10"));
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", "KeyboardLayout"), QString("us"));
  QCOMPARE(p.value("Lexaro.ini", "LOG", "LastExit"), QString("Success"));
  // WorkDir holds the program's directory with a trailing slash.
  QCOMPARE(p.value("Lexaro.ini", "SYSTEM", "WorkDir"), p.path() + "/");
  QCOMPARE(p.value("Lexaro.ini", "DICT SET", "DictSetFile"), QString("LexaroDicts.ini"));
  QCOMPARE(p.value("Lexaro.ini", "DICT SET HISTORY", "DictSetFile"), QString("LexaroDicts.ini"));
  QVERIFY(!p.value("Lexaro.ini", "Locale", "LocaleID").isEmpty());
}

// Each row gives a KEYLIST line, the item it sets, and the value the program uses and saves.
// Values above the limit become the limit, and so does a missing item in an existing file (not the
// 50 a first start writes); a negative QuerySize is kept.
void TQueryFormTest::cuts_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("used");
  QTest::newRow("QuerySize above 1000") << "QuerySize=5000"
                                        << "QuerySize" << 1000;
  QTest::newRow("QueryDelay above 1000") << "QueryDelay=3000"
                                         << "QueryDelay" << 1000;
  QTest::newRow("KeyHistorySize above 100") << "KeyHistorySize=500"
                                            << "KeyHistorySize" << 100;
  QTest::newRow("QuerySize missing") << ""
                                     << "QuerySize" << 1000;
  QTest::newRow("KeyHistorySize missing") << ""
                                          << "KeyHistorySize" << 100;
  QTest::newRow("QuerySize below the dialog's range is kept") << "QuerySize=-3"
                                                              << "QuerySize" << -3;
}

void TQueryFormTest::cuts() {
  QFETCH(QString, line);
  QFETCH(QString, item);
  QFETCH(int, used);
  TProgramDir p;
  // A settings file whose KEYLIST section holds only the row's line; the empty line leaves that
  // section empty.
  p.write("Lexaro.ini", ("[SYSTEM]\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n\r\n"
                         "[KEYLIST]\r\n" +
                         line + "\r\n")
                            .toUtf8());
  {
    auto f = p.start();
    const LexaroState& s = f->State();
    int value = item == "QuerySize"    ? s.QuerySize
                : item == "QueryDelay" ? s.QueryDelay
                                       : s.KeyHistorySize;
    QCOMPARE(value, used);
  }
  // The value used is also the value written back at exit.
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", item), QString::number(used));
}

// A WorkDir stored for another folder is replaced by the program's directory. That directory also
// becomes the current one, and the set file is created there, not in the stored folder.
void TQueryFormTest::foreignWorkDir() {
  TProgramDir p;
  QTemporaryDir other;
  // No VIEW section and no UseKeyHistory: bars hidden, history on.
  p.write("Lexaro.ini", ("[SYSTEM]\r\nWorkDir=" + other.path() +
                         "/\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n\r\n"
                         "[DICT SET]\r\nDictSetFile=LexaroDicts.ini\r\n")
                            .toUtf8());
  {
    auto f = p.start();
    QCOMPARE(QString::fromStdString(f->State().WorkDir), p.path() + "/");
    QCOMPARE(QDir::currentPath(), p.path());
    QVERIFY(f->ToolBar->isHidden());
    QVERIFY(f->DictBar->isHidden());
    QVERIFY(f->State().UseKeyHistory);
    // With no KEYLIST section, full-text search reads as on.
    QVERIFY(f->State().FulltextSearch);
  }
  QCOMPARE(p.value("Lexaro.ini", "SYSTEM", "WorkDir"), p.path() + "/");
  QVERIFY(QFile::exists(p.file("LexaroDicts.ini")));
  QVERIFY(!QFile::exists(other.filePath("LexaroDicts.ini")));
}

// setAside says whether the start should move the file to Lexaro.ini.damaged: an empty file and
// one with only a KEYLIST section are read, while non-text bytes and text without sections are set
// aside.
void TQueryFormTest::damagedSettingsFile_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("setAside");
  QTest::newRow("empty: the library names read as the usual ones") << QByteArray() << false;
  QTest::newRow("no library names") << QByteArray("[KEYLIST]\r\nQuerySize=7\r\n") << false;
  // The length is given because the bytes hold zeros, which would end a plain C string.
  QTest::newRow("binary") << QByteArray(
                                 "\x7f"
                                 "ELF\0\0\x01binary",
                                 13)
                          << true;
  QTest::newRow("text without sections") << QByteArray("hello\nworld\n") << true;
}

void TQueryFormTest::damagedSettingsFile() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, setAside);
  TProgramDir p;
  p.write("Lexaro.ini", bytes);
  {
    auto f = p.start();
    QVERIFY(!f->Failed());
    const QString shown = p.messages.shown.join('\n');
    // The message names the file the settings were moved to.
    QCOMPARE(shown.contains("was damaged. It was set aside as " + p.file("Lexaro.ini.damaged")),
             setAside);
  }
  // Set aside whole, never overwritten; the new file is a settings file.
  if (setAside) QCOMPARE(p.read("Lexaro.ini.damaged"), bytes);
  // Only a file set aside leaves a .damaged copy.
  QVERIFY(!QFile::exists(p.file("Lexaro.ini.damaged")) || setAside);
  // Whatever was read, a fresh settings file is written at exit.
  QCOMPARE(p.value("Lexaro.ini", "LOG", "LastExit"), QString("Success"));
  QCOMPARE(p.value("Lexaro.ini", "SYSTEM", "WorkDir"), p.path() + "/");
}

// Without the Reader library the start fails with a single message, which is also logged as
// LastExit; the other settings and the set file stay as they were.
void TQueryFormTest::failStartWithoutReader() {
  // false leaves Reader out of the copied program directory.
  TProgramDir p(false);
  QString fruit = p.dict("fruit.idx", kFruit);
  p.writeSet("LexaroDicts.ini", {{fruit, 1}});
  p.write("Lexaro.ini",
          "[KEYLIST]\r\nQuerySize=7\r\n\r\n[SYSTEM]\r\nReaderDll=Reader.dll\r\n"
          "KeyscanDll=Keyscan.dll\r\n");
  // Kept to prove that a failed start does not rewrite the set file.
  QByteArray set = p.read("LexaroDicts.ini");
  {
    auto f = p.start();
    QVERIFY(f->Failed());
    QCOMPARE(p.messages.shown, QStringList{"Unable to load Reader/Keyscan modules. Exiting..."});
  }
  QCOMPARE(p.value("Lexaro.ini", "LOG", "LastExit"),
           QString("Unable to load Reader/Keyscan modules. Exiting..."));
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", "QuerySize"), QString("7"));
  QCOMPARE(p.read("LexaroDicts.ini"), set);
}

// Two keystrokes within one query delay give a single refresh, for the final text "ap".
void TQueryFormTest::typingRefreshesOnceForTheFinalText() {
  TProgramDir p;
  twoDicts(p);
  auto f = p.start();
  // A 150 ms delay lets both keystrokes land before any refresh.
  f->State().QueryDelay = 150;
  QSignalSpy refreshed(f.get(), &TQueryForm::keyListRefreshed);
  QTest::keyClicks(f->QueryEdit->lineEdit(), "ap");
  // Nothing yet: the refresh waits for the delay.
  QCOMPARE(refreshed.count(), 0);
  QTRY_COMPARE(refreshed.count(), 1);
  // Waiting past the delay again shows that no second refresh was queued.
  QTest::qWait(200);
  QCOMPARE(refreshed.count(), 1);
  QCOMPARE(keys(*f), (QStringList{"apple", "apricot"}));
  QCOMPARE(f->KeyList->currentRow(), 0);

  // Deleting the whole line leaves the list as it was.
  f->QueryEdit->lineEdit()->selectAll();
  QTest::keyClick(f->QueryEdit->lineEdit(), Qt::Key_Backspace);
  QTest::qWait(200);
  QCOMPARE(f->QueryEdit->currentText(), QString());
  QCOMPARE(keys(*f), (QStringList{"apple", "apricot"}));
}

// With QueryDelay 0 each keystroke refreshes before keyClick returns, so the counts are checked
// without waiting.
void TQueryFormTest::noDelayRefreshesAtOnce() {
  TProgramDir p;
  twoDicts(p);
  auto f = p.start();
  f->State().QueryDelay = 0;
  QSignalSpy refreshed(f.get(), &TQueryForm::keyListRefreshed);
  QTest::keyClick(f->QueryEdit->lineEdit(), 'b');
  QCOMPARE(refreshed.count(), 1);
  QCOMPARE(keys(*f), (QStringList{"banana", "birch"}));
  QTest::keyClick(f->QueryEdit->lineEdit(), 'i');
  QCOMPARE(refreshed.count(), 2);
  QCOMPARE(keys(*f), QStringList{"birch"});
  // A dictionary switched off follows at once too.
  f->DictButtonClicked(idAt(*f, 1));
  // Switching Trees off drops birch, which leaves nothing for "bi".
  QCOMPARE(keys(*f), QStringList{});
}

void TQueryFormTest::sortedListWithoutCaseDuplicates() {
  TProgramDir p;
  // The first index ignores letter case and keeps one spelling of each key; the
  // second keeps its keys as written, so Reader gives case twins of apple.
  QString first = p.dict("first.idx", {"apple\tfirst", "Zebra\tfirst"}, {}, false);
  QString second = p.dict("second.idx", {"apPLE\tsecond", "apricot\tsecond", "Aardvark\tsecond"});
  p.writeSet("LexaroDicts.ini", {{first, 1}, {second, 1}});
  auto f = p.start();
  f->RefreshKeyList("a");
  QStringList shown = keys(*f);
  QCOMPARE(shown.size(), 2);
  QCOMPARE(shown[0].compare("apple", Qt::CaseInsensitive), 0);
  QVERIFY(shown[0] != "apPLE");  // the first dictionary's spelling
  QCOMPARE(shown[1], QString("apricot"));
}

// Up, Down and the page keys, typed into the query line, move the list's selection and copy the
// key into the line.
void TQueryFormTest::navigationKeys() {
  TProgramDir p;
  QStringList lines;
  // Keys k000 to k099, padded to three digits so that their sorted order is their number.
  for (int i = 0; i < 100; ++i) lines << QString("k%1\tentry %1").arg(i, 3, 10, QChar('0'));
  p.writeSet("LexaroDicts.ini", {{p.dict("many.idx", lines), 1}});
  auto f = p.start();
  // QuerySize 1000, so all 100 keys are fetched.
  f->State().QuerySize = 1000;
  // Shown so that Page can measure the rows that fit; it must exceed 1 for page moves to differ
  // from Up and Down.
  f->show();
  QVERIFY(QTest::qWaitForWindowExposed(f.get()));
  f->RefreshKeyList("k");
  QCOMPARE(f->KeyList->count(), 100);
  QLineEdit* line = f->QueryEdit->lineEdit();
  const int page = f->Page();
  QVERIFY(page > 1);

  QTest::keyClick(line, Qt::Key_Up);
  QCOMPARE(f->KeyList->currentRow(), 0);
  QTest::keyClick(line, Qt::Key_Down);
  QCOMPARE(f->KeyList->currentRow(), 1);
  // Moving puts the selected key into the line, selected, and clears Typing, so the key is not
  // taken as typed text.
  QCOMPARE(f->QueryEdit->currentText(), QString("k001"));
  QCOMPARE(line->selectedText(), QString("k001"));
  QVERIFY(!f->State().Typing);

  QTest::keyClick(line, Qt::Key_PageDown);
  QCOMPARE(f->KeyList->currentRow(), 1 + page);
  // From 99 - page - 1, a page down reaches 98, with less than a page below, so it goes to 99.
  f->KeyList->setCurrentRow(99 - page - 1);
  QTest::keyClick(line, Qt::Key_PageDown);
  QCOMPARE(f->KeyList->currentRow(), 99);
  QTest::keyClick(line, Qt::Key_Down);
  QCOMPARE(f->KeyList->currentRow(), 99);
  QTest::keyClick(line, Qt::Key_PageUp);
  // From 99, a page up moves by exactly one page.
  QCOMPARE(f->KeyList->currentRow(), 99 - page);
  // From page + 2, a page up reaches 2, with less than a page above, so it goes to 0.
  f->KeyList->setCurrentRow(page + 2);
  QTest::keyClick(line, Qt::Key_PageUp);
  QCOMPARE(f->KeyList->currentRow(), 0);
  // The navigation keys put keys into the line without refreshing the list.
  QTest::qWait(50);
  QCOMPARE(f->KeyList->count(), 100);
}

// Opening keys records them in the history, newest first and cut to KeyHistorySize; one card
// window is reused for each key.
void TQueryFormTest::historyThroughOpenCard() {
  TProgramDir p;
  twoDicts(p);
  auto f = p.start();
  // A history of 2 keeps only the two newest keys.
  f->State().KeyHistorySize = 2;
  // Enter on an empty list opens nothing.
  QTest::keyClick(f->QueryEdit->lineEdit(), Qt::Key_Return);
  QCOMPARE(f->State().OpenedWindows->count(), 0);

  for (const char* key : {"apple", "banana", "cherry"}) {
    f->RefreshKeyList(key);
    QTest::keyClick(f->QueryEdit->lineEdit(), Qt::Key_Return);
  }
  QCOMPARE(f->History(), (QStringList{"cherry", "banana"}));
  QCOMPARE(f->State().OpenedWindows->count(), 1);  // one card reused for each key

  f->RefreshKeyList("b");  // banana, birch: banana selected
  // The line holds only "b"; opening the selection records banana and puts banana in the line.
  f->QueryEdit->setEditText("b");
  f->OpenSelectedKey();
  QCOMPARE(f->History(), (QStringList{"banana", "cherry"}));
  QCOMPARE(f->QueryEdit->currentText(), QString("banana"));

  // A key no dictionary holds: recorded, no card.
  auto* cards = static_cast<TCardRegistry*>(f->State().OpenedWindows.get());
  // Closes every card, so the count below shows that a key no dictionary holds opens none.
  for (auto& w : cards->Windows.windows) TCardRegistry::form(*w)->close();
  QCOMPARE(f->State().OpenedWindows->count(), 0);
  f->OpenCard("durian");
  QCOMPARE(f->History(), (QStringList{"durian", "banana"}));
  QCOMPARE(f->State().OpenedWindows->count(), 0);
  // Destroying the form writes the settings, with KEY HISTORY repeated once per key, newest first.
  f.reset();
  QCOMPARE(p.sections("Lexaro.ini", "KEY HISTORY"), 2);
  QCOMPARE(p.value("Lexaro.ini", "KEY HISTORY", "Key", 0), QString("durian"));
}

// Typing the start of a key in the history neither completes it nor looks it up; the list answers
// the typed text.
void TQueryFormTest::typedTextStaysAsTyped() {
  TProgramDir p;
  twoDicts(p);
  auto f = p.start();
  f->State().QueryDelay = 0;
  f->OpenCard("apricot");
  f->OpenCard("banana");
  QCOMPARE(f->History(), (QStringList{"banana", "apricot"}));
  f->show();
  // The window is made active and the line focused, so the keystrokes reach the line as a user's
  // would, completion included.
  f->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(f.get()));
  QLineEdit* line = f->QueryEdit->lineEdit();
  line->setFocus();
  // The beginning of a key in the history is neither completed to it nor looked up as it.
  for (const char* typed : {"b", "ap"}) {
    line->clear();
    QTest::keyClicks(line, typed);
    QCOMPARE(line->text(), QString(typed));
    QCOMPARE(line->selectedText(), QString());
    QCOMPARE(f->QueryEdit->currentText(), QString(typed));
  }
  QCOMPARE(keys(*f), (QStringList{"apple", "apricot"}));
  // Enter opens the list's first key, not the history's.
  QTest::keyClick(line, Qt::Key_Return);
  // apple goes on top; with the default history size the older keys stay.
  QCOMPARE(f->History(), (QStringList{"apple", "banana", "apricot"}));
  // The history is still the line's drop-down.
  QCOMPARE(f->QueryEdit->count(), 3);
  // isPlain false: the line still offers the history as its drop-down.
  QVERIFY(!f->QueryEdit->isPlain());
}

// A bar click toggles a dictionary for the session only; the menu items toggle one dictionary or
// all of them and save the set file.
void TQueryFormTest::barClicksAndContextMenu() {
  TProgramDir p;
  twoDicts(p);
  QByteArray set = p.read("LexaroDicts.ini");
  auto f = p.start();
  QCOMPARE(pressed(*f), (QList<bool>{true, true}));
  QList<QToolButton*> buttons = f->DictBar->buttons();
  QCOMPARE(buttons[0]->text(), QString("Fr"));
  // Trees has an empty icon text, so its button shows its Id.
  QCOMPARE(buttons[1]->text(), QString::number(idAt(*f, 1)));
  QCOMPARE(buttons[1]->toolTip(), QString("Trees of Europe"));

  f->RefreshKeyList("a");
  QCOMPARE(keys(*f), (QStringList{"apple", "apricot", "ash"}));
  // A click toggles Fruit off and records it as PopupButton, the dictionary that the menu items
  // act on.
  QTest::mouseClick(buttons[0], Qt::LeftButton);
  QCOMPARE(pressed(*f), (QList<bool>{false, true}));
  QCOMPARE(f->State().Dicts.IsActiveDict(idAt(*f, 0)), 0);
  QCOMPARE(f->State().PopupButton, idAt(*f, 0));
  // Polled, since the refresh after the click waits for the query delay.
  QTRY_COMPARE(keys(*f), (QStringList{"apple", "ash"}));
  QCOMPARE(p.read("LexaroDicts.ini"), set);  // a click saves nothing

  // Opens the menu for Trees, which is active, so its item reads Deactivate.
  f->ShowDictMenu(idAt(*f, 1), QPoint());
  QCOMPARE(f->ActivateItem->text(), QString("Deactivate"));
  // Hidden at once, so the trigger below runs with no menu on screen.
  f->DictMenu->hide();
  // Unlike the click, this item saves the set file, so both Active values read 0.
  f->ActivateItem->trigger();
  QCOMPARE(pressed(*f), (QList<bool>{false, false}));
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "Active", 0), QString("0"));
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "Active", 1), QString("0"));

  f->ActivateAllItem->trigger();
  QCOMPARE(pressed(*f), (QList<bool>{true, true}));
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "Active", 0), QString("1"));
  f->DeactivateAllItem->trigger();
  QCOMPARE(pressed(*f), (QList<bool>{false, false}));
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "Active", 1), QString("0"));
}

// Menu items move and close the dictionary named by PopupButton, and the set file follows each
// change.
void TQueryFormTest::moveAndClose() {
  TProgramDir p;
  QString a = p.dict("a.idx", {"one\ta"}), b = p.dict("b.idx", {"two\tb"}),
          c = p.dict("c.idx", {"three\tc"});
  // b is inactive, so its Active value can be followed as it moves.
  p.writeSet("LexaroDicts.ini", {{a, 1}, {b, 0}, {c, 1}});
  auto f = p.start();
  QCOMPARE(pressed(*f), (QList<bool>{true, false, true}));
  f->State().PopupButton = idAt(*f, 2);
  f->MoveLeftItem->trigger();
  // Moving c left swaps it with b in the file, and b keeps its 0.
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile", 1), c);
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile", 2), b);
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "Active", 2), QString("0"));
  f->State().PopupButton = idAt(*f, 0);
  f->MoveLeftItem->trigger();  // the first stays first
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile", 0), a);
  // a is still the target and moves right, behind c: the order is c, a, b.
  f->MoveRightItem->trigger();
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile", 0), c);
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile", 1), a);

  f->CloseItem->trigger();  // a
  QCOMPARE(f->DictBar->buttons().size(), 2);
  QCOMPARE(p.sections("LexaroDicts.ini", "DICTIONARY"), 2);
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile", 1), b);

  // Adding two files at once: two pressed buttons in the dialog's order, saved at once.
  QString d = p.dict("d.idx", {"four\td"}), e = p.dict("e.idx", {"five\te"});
  // The scripted dialog answers the next open request with both files; the request after it finds
  // no answer left and counts as Cancel.
  p.dialogs.openAnswers = {QStringList{d, e}};
  f->AddDictAction->trigger();
  // The order is c, b, d, e: b stays off and the added two come last, on.
  QCOMPARE(pressed(*f), (QList<bool>{true, false, true, true}));
  QCOMPARE(p.sections("LexaroDicts.ini", "DICTIONARY"), 4);
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile", 3), e);
  // Cancel adds nothing.
  f->AddDictAction->trigger();
  QCOMPARE(f->State().Dicts.Count(), 4);
}

void TQueryFormTest::closeAllEmptiesTheSet() {
  TProgramDir p;
  twoDicts(p);
  {
    auto f = p.start();
    f->CloseAllItem->trigger();
    QCOMPARE(f->DictBar->buttons().size(), 0);
    QCOMPARE(f->State().Dicts.Count(), 0);
    QCOMPARE(p.sections("LexaroDicts.ini", "DICTIONARY"), 2);  // saved only at exit
  }
  // The empty set is written only when the form is destroyed.
  QCOMPARE(p.sections("LexaroDicts.ini", "DICTIONARY"), 0);
}

// Sets are loaded by name or through the dialogs; each loaded or saved name goes into the set menu
// and the history.
void TQueryFormTest::setLoadSaveAndMenu() {
  TProgramDir p;
  twoDicts(p);
  QString third = p.dict("third.idx", {"zebra\tz"});
  // A relative name inside a set file resolves against the current directory, which start made the
  // program's directory.
  p.writeSet("other.ini", {{"third.idx", 1}});  // relative to the current directory
  auto f = p.start();
  // The name is stored and listed exactly as given.
  f->LoadDictSet("other.ini");
  QCOMPARE(f->State().Dicts.Count(), 1);
  QCOMPARE(QString::fromStdString(f->State().Dicts.WrapperAt(0)->FileName), third);
  QCOMPARE(f->Shell().StoredDictSetFile(), QString("other.ini"));
  // The set menu lists the default set and other.ini, with the current one checked.
  QList<QAction*> items = f->DictSetPopup->actions();
  QCOMPARE(items.size(), 2);
  QCOMPARE(items[1]->text(), QString("other.ini"));
  QVERIFY(items[1]->isChecked());

  // The current set's item does nothing; another one loads.
  int id = idAt(*f, 0);
  // The Id is unchanged, which shows that nothing was reloaded.
  items[1]->trigger();
  QCOMPARE(idAt(*f, 0), id);
  items[0]->trigger();
  QCOMPARE(f->State().Dicts.Count(), 2);
  QCOMPARE(f->Shell().StoredDictSetFile(), QString("LexaroDicts.ini"));
  QVERIFY(items[0]->isChecked());

  // Through the dialogs: a full path is recorded as it is.
  p.dialogs.saveAnswers.push_back(p.file("saved.ini"));
  // The save dialog answers with a full path; it is stored as given and adds a third menu item.
  f->SaveDictSetAction->trigger();
  QCOMPARE(p.sections("saved.ini", "DICTIONARY"), 2);
  QCOMPARE(f->Shell().StoredDictSetFile(), p.file("saved.ini"));
  QCOMPARE(f->DictSetPopup->actions().size(), 3);
  p.dialogs.openAnswers.push_back(QStringList{p.file("other.ini")});
  f->LoadDictSetAction->trigger();
  QCOMPARE(f->State().Dicts.Count(), 1);
  // requests records each dialog call with its title, filter, suffix and overwrite prompt.
  QCOMPARE(p.dialogs.requests.size(), size_t(2));
  QCOMPARE(p.dialogs.requests[0].title, QString("Save dictionary set to file..."));
  QCOMPARE(p.dialogs.requests[0].defaultSuffix, QString("ini"));
  QVERIFY(!p.dialogs.requests[0].overwritePrompt);
  QCOMPARE(p.dialogs.requests[1].title, QString("Load dictionary set from file..."));
  // The filter alternates names and patterns, joined by '|'.
  QCOMPARE(p.dialogs.requests[1].filter, QString("INI|*.ini|TXT|*.txt|All files|*.*"));
  f.reset();
  // At exit the set in use is saved under its name; the history has every set.
  QCOMPARE(p.value("other.ini", "DICTIONARY", "DictFile"), third);
  // Four entries: the default set, other.ini, saved.ini, and other.ini again under its full path,
  // which counts as a separate name.
  QCOMPARE(p.sections("Lexaro.ini", "DICT SET HISTORY"), 4);
}

// Full-text search finds a word inside articles, reports its hits in a head line, marks the mode
// in the status bar and highlights the word in cards.
void TQueryFormTest::fulltextSwitch() {
  TProgramDir p;
  p.writeSet("LexaroDicts.ini",
             {{p.dict("fruit.idx", kFruit + QStringList{"pear\tA fruit of the orchard."}), 1}});
  auto f = p.start();
  f->State().QueryDelay = 0;
  f->show();
  // No key starts with "orch", so the list shows only Not found.
  f->RefreshKeyList("orch");
  QCOMPARE(keys(*f), QStringList{});
  QCOMPARE(head(*f), QStringList{"Not found"});
  QVERIFY(f->statusBar()->isHidden());
  // The switch is on the tool bar; the status bar says the mode is on, the list how
  // many articles the word opened by Enter is in, and a card marks that word.
  QVERIFY(f->ToolBar->actions().contains(f->FulltextAction));
  f->FulltextAction->trigger();
  QVERIFY(f->State().FulltextSearch);
  QVERIFY(f->FulltextAction->isChecked());
  QCOMPARE(keys(*f), QStringList{"orchard"});
  QCOMPARE(head(*f), QStringList{"\"orchard\": 2 hits"});
  // Row 1 is the word, below the one head line, which cannot be selected.
  QCOMPARE(f->KeyList->currentRow(), 1);
  QVERIFY(f->statusBar()->isVisible());
  QCOMPARE(f->FulltextMark->text(), QString("Full-text search is on"));
  auto& cards = static_cast<TCardRegistry&>(*f->State().OpenedWindows);
  // While the mode is on, cards highlight the searched word; once it is off they highlight
  // nothing.
  QCOMPARE(cards.Context.Highlight("orchard"), QString("orchard"));
  f->RefreshKeyList("qqq");
  QCOMPARE(head(*f), QStringList{"Not found"});
  f->FulltextAction->trigger();
  QVERIFY(f->statusBar()->isHidden());
  QCOMPARE(cards.Context.Highlight("orchard"), QString());
  f->RefreshKeyList("yel");
  QCOMPARE(keys(*f), QStringList{});
  f.reset();
  // The switch is saved as off at exit.
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", "FulltextSearch"), QString("0"));
}

namespace {

// Base forms reachable from inflected words, near misses for suggestions, and two Russian keys.
const QStringList kWords = {
    "mouse\tA small rodent.", "go\tTo move.",     "dictionary\tA book of words.",
    "книга\tКнига.",          "receive\tTo get.", "running\tThe act of one who runs.",
    "run\tTo go fast.",       "корова\tКорова.",  "dictum\tA saying.",
    "relieve\tTo ease.",
};

// The main window over one dictionary of kWords, with mcr.so and zal.mcr beside it and
// both loaded.
std::unique_ptr<TQueryForm> startWithMorphology(TProgramDir& p) {
  // Must come before start, so the files are beside the program when it loads them.
  p.addMorphology();
  p.writeSet("LexaroDicts.ini", {{p.dict("words.idx", kWords), 1}});
  auto f = p.start();
  f->State().QueryDelay = 0;
  // Waits up to 30 s for the word help to load; a failure only warns, and the dependent checks
  // then fail on their own.
  if (!f->Shell().WaitForWordHelp(30000)) qWarning("the morphology did not load");
  return f;
}

}  // namespace

// A typed word that is not a key but a form of one shows Not found followed by "base ← typed", and
// Enter opens the base.
void TQueryFormTest::formsAndMiss_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("shown");  // the lines above the keys
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<QString>("opened");  // what Enter opens
  const QString nf = "Not found";
  QTest::newRow("plural") << "mice" << QStringList{nf, "mouse ← mice"} << QStringList{} << "mouse";
  QTest::newRow("irregular verb") << "went" << QStringList{nf, "go ← went"} << QStringList{}
                                  << "go";
  QTest::newRow("keys that begin with the word: no form")
      << "dict" << QStringList{} << QStringList{"dictionary", "dictum"} << "dictionary";
  QTest::newRow("plural in -ies") << "dictionaries" << QStringList{nf, "dictionary ← dictionaries"}
                                  << QStringList{} << "dictionary";
  QTest::newRow("Russian instrumental")
      << "книгами" << QStringList{nf, "книга ← книгами"} << QStringList{} << "книга";
  QTest::newRow("a word that is a key: no form")
      << "running" << QStringList{} << QStringList{"running"} << "running";
  // No dictionary holds a base for it, so Enter opens nothing and the newest history entry is
  // empty.
  QTest::newRow("a form no dictionary holds") << "geese" << QStringList{nf} << QStringList{} << "";
  // Two words get no form.
  QTest::newRow("two words") << "mice go" << QStringList{nf} << QStringList{} << "";
}

void TQueryFormTest::formsAndMiss() {
  QFETCH(QString, typed);
  QFETCH(QStringList, shown);
  QFETCH(QStringList, keys);
  QFETCH(QString, opened);
  TProgramDir p;
  auto f = startWithMorphology(p);
  f->RefreshKeyList(typed);
  QCOMPARE(head(*f), shown);
  QCOMPARE(::keys(*f), keys);
  // The form is selected; a note cannot be.
  QCOMPARE(f->KeyList->text(f->KeyList->currentRow()), opened);
  QTest::keyClick(f->QueryEdit->lineEdit(), Qt::Key_Return);
  // value(0) gives an empty string when nothing was recorded.
  QCOMPARE(f->History().value(0), opened);
  QCOMPARE(f->State().OpenedWindows->count(), opened.isEmpty() ? 0 : 1);
}

// A miss is followed by spelling suggestions held by the dictionary, each shown as "suggestion ?
// typed" below Not found.
void TQueryFormTest::suggestions_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("shown");
  QTest::newRow("English") << "recieve"
                           << QStringList{"Not found", "receive ? recieve", "relieve ? recieve"};
  QTest::newRow("Russian") << "карова" << QStringList{"Not found", "корова ? карова"};
}

void TQueryFormTest::suggestions() {
  QFETCH(QString, typed);
  QFETCH(QStringList, shown);
  TProgramDir p;
  auto f = startWithMorphology(p);
  QSignalSpy answered(f.get(), &TQueryForm::suggestionsAnswered);
  // Typed (QTest types no Cyrillic).
  f->State().Typing = true;
  // With Typing set, setEditText is handled as typed input.
  f->QueryEdit->setEditText(typed);
  // The list is there at once; the suggestions follow it.
  QCOMPARE(head(*f), QStringList{"Not found"});
  // While only the note is shown, no row is selected.
  QCOMPARE(f->KeyList->currentRow(), -1);
  // The suggestions arrive later, announced by suggestionsAnswered; up to 20 s is allowed.
  QVERIFY(answered.wait(20000));
  QCOMPARE(head(*f), shown);
  // The first suggestion, row 1, is selected.
  QCOMPARE(f->KeyList->currentRow(), 1);
  QTest::keyClick(f->QueryEdit->lineEdit(), Qt::Key_Up);
  QCOMPARE(f->KeyList->currentRow(), 1);  // the note is passed over
  QTest::keyClick(f->QueryEdit->lineEdit(), Qt::Key_Return);
  QCOMPARE(f->History().value(0), f->KeyList->text(1));
}

// Suggestions answer only the latest miss; text that finds keys or misses again drops any pending
// answer.
void TQueryFormTest::staleSuggestionNeverShown() {
  TProgramDir p;
  auto f = startWithMorphology(p);
  QSignalSpy answered(f.get(), &TQueryForm::suggestionsAnswered);
  // A miss asks for suggestions; the keystrokes after it find keys, or miss again.
  f->RefreshKeyList("recieve");
  f->RefreshKeyList("mous");
  // Each miss asks again, and only the last miss's answer may be shown.
  f->RefreshKeyList("relievx");
  f->RefreshKeyList("карова");
  QVERIFY(answered.wait(20000));
  QTest::qWait(200);
  // Exactly one answer: the requests overtaken by later text gave no signal.
  QCOMPARE(answered.count(), 1);
  QCOMPARE(head(*f), (QStringList{"Not found", "корова ? карова"}));
  // A miss followed by a hit: the suggestions pending for the miss must not appear over the key
  // found.
  f->RefreshKeyList("recieve");
  f->RefreshKeyList("mous");
  QTest::qWait(1000);
  QCOMPARE(answered.count(), 1);
  QCOMPARE(head(*f), QStringList{});
  QCOMPARE(keys(*f), QStringList{"mouse"});
}

// WordForms=0 in the settings turns off both forms and suggestions: misses show only Not found,
// prefix lookups still work, and no answer ever arrives.
void TQueryFormTest::formsSwitchedOff() {
  TProgramDir p;
  p.write("Lexaro.ini",
          "[SYSTEM]\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n\r\n[DICT "
          "SET]\r\nDictSetFile=LexaroDicts.ini\r\n\r\n[KEYLIST]\r\nFulltextSearch=0\r\nWordForms="
          "0\r\n");
  auto f = startWithMorphology(p);
  QVERIFY(!f->State().WordForms);
  QSignalSpy answered(f.get(), &TQueryForm::suggestionsAnswered);
  for (const char* word : {"mice", "книгами", "recieve"}) {
    f->RefreshKeyList(word);
    QCOMPARE(head(*f), QStringList{"Not found"});
  }
  f->RefreshKeyList("dict");
  QCOMPARE(head(*f), QStringList{});
  QCOMPARE(keys(*f), (QStringList{"dictionary", "dictum"}));
  f->RefreshKeyList("recieve");
  // Long enough for suggestions to arrive, had any been asked for.
  QTest::qWait(1000);
  QCOMPARE(answered.count(), 0);
  f.reset();
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", "WordForms"), QString("0"));
}

// The information dialog shows an inactive dictionary's file, name and sources and leaves it
// inactive.
void TQueryFormTest::informationOnInactiveDictionary() {
  TProgramDir p;
  QString trees = p.dict("trees.idx", kTrees,
                         {"--name", "Trees", "-m", "SOURCES.0.SourceName=Arboretum", "-m",
                          "STATISTICS.SourceCount=1"});
  p.writeSet("LexaroDicts.ini", {{trees, 0}});
  auto f = p.start();
  TInfoForm info(f.get());
  // Gives the form this information dialog, so the check can reach the one shown.
  f->setDialogs(&info, nullptr);
  int id = idAt(*f, 0);
  f->State().PopupButton = id;
  QString fileShown, nameShown;
  int sources = -1;
  // Reads the dialog while it is open modally, then rejects it so the trigger returns.
  whenModal([&](QWidget* w) {
    auto* d = qobject_cast<TInfoForm*>(w);
    QVERIFY(d);
    fileShown = d->FileEdit->text();
    for (int r = 0; r < d->DictionaryList->rowCount(); ++r) {
      if (d->DictionaryList->item(r, 0)->text() == "DictionaryName") {
        nameShown = d->DictionaryList->item(r, 1)->text();
      }
    }
    sources = d->SourceCombo->count();
    QCOMPARE(d->SourceCombo->itemText(0), QString("Arboretum"));
    d->reject();
  });
  f->InfoItem->trigger();
  QCOMPARE(fileShown, trees);
  QCOMPARE(nameShown, QString("Trees"));
  QCOMPARE(sources, 1);
  QCOMPARE(f->State().Dicts.IsActiveDict(id), 0);
  QCOMPARE(pressed(*f), QList<bool>{false});
  // Once closed, the dialog's file field is empty again.
  QVERIFY(info.FileEdit->text().isEmpty());
}

// Cancel discards changed options; OK applies them at once to the state, the timer, the query line
// and the stored settings.
void TQueryFormTest::optionsOkAndCancel() {
  TProgramDir p;
  auto f = p.start();
  TOptionsForm options(f->Shell(), f.get());
  f->setDialogs(nullptr, &options);

  whenModal([](QWidget* w) {
    auto* d = qobject_cast<TOptionsForm*>(w);
    d->QueryDelaySpin->setValue(300);
    QVERIFY(d->Modified());
    QCOMPARE(d->OptionsStateLabel->text(), QString("Modified"));
    // Cancel leaves QueryDelay at its default of 10.
    d->CancelButton->click();
  });
  f->OptionsAction->trigger();
  QCOMPARE(f->State().QueryDelay, 10);

  whenModal([](QWidget* w) {
    auto* d = qobject_cast<TOptionsForm*>(w);
    // Reopened, the dialog starts unmodified, with an empty state label.
    QVERIFY(!d->Modified());
    QVERIFY(d->OptionsStateLabel->text().isEmpty());
    d->QueryDelaySpin->setValue(300);
    d->UseKeyHistoryCheck->setChecked(false);
    QVERIFY(d->WordFormsCheck->isChecked());
    d->WordFormsCheck->setChecked(false);
    d->ImagesTextRadioButton->setChecked(true);
    d->OkButton->click();
  });
  f->OptionsAction->trigger();
  QVERIFY(!f->State().WordForms);
  QCOMPARE(f->Shell().GetInt("KEYLIST", "WordForms"), 0);
  QCOMPARE(f->State().QueryDelay, 300);
  // The new delay reaches the refresh timer at once, and turning off key history makes the query
  // line plain.
  QCOMPARE(f->Timer->interval(), 300);
  QVERIFY(f->QueryEdit->isPlain());
  QCOMPARE(f->Shell().GetInt("KEYLIST", "QueryDelay"), 300);
  // The images-and-text choice stores both DictBarImage and DictBarText as 1.
  QCOMPARE(f->Shell().GetInt("VIEW", "DictBarImage"), 1);
  QCOMPARE(f->Shell().GetInt("VIEW", "DictBarText"), 1);

  // Enter in the address field is OK.
  whenModal([](QWidget* w) {
    auto* d = qobject_cast<TOptionsForm*>(w);
    // Selected first, so the typed address replaces the old one; Return then confirms the dialog.
    d->WikipediaURLEdit->selectAll();
    QTest::keyClicks(d->WikipediaURLEdit, "https://en.wikipedia.org/wiki/");
    QTest::keyClick(d->WikipediaURLEdit, Qt::Key_Return);
  });
  f->OptionsAction->trigger();
  QCOMPARE(QString::fromStdString(f->State().WikipediaURL),
           QString("https://en.wikipedia.org/wiki/"));
}

// The reader's zoom outlives the options dialog; the page of every dictionary is
// stored only once switched, and comes back at the next start.
void TQueryFormTest::cardZoomAndPageKept() {
  // Three starts over one program directory: zoom and text, then the all-dictionaries view
  // switched on, then switched off again.
  TProgramDir p;
  twoDicts(p);
  // The form of the first open card.
  auto card = [](TQueryForm& f) {
    auto* cards = static_cast<TCardRegistry*>(f.State().OpenedWindows.get());
    return TCardRegistry::form(*cards->Windows.windows.front());
  };
  auto text = [](TTextForm* c) {
    QString out;
    // The callback fills out, which is read as soon as ReadPage returns.
    c->Browser()->ReadPage([&](const TPageText& page) { out = page.Text.trimmed(); });
    return out;
  };
  {
    auto f = p.start();
    TOptionsForm options(f->Shell(), f.get());
    f->setDialogs(nullptr, &options);
    f->OpenCard("apple");
    card(*f)->Browser()->SetZoom(150);
    whenModal([](QWidget* w) {
      auto* d = qobject_cast<TOptionsForm*>(w);
      d->QueryDelaySpin->setValue(20);  // an option changed
      d->OkButton->click();
    });
    f->OptionsAction->trigger();
    card(*f)->close();
    f->OpenCard("banana");
    QCOMPARE(card(*f)->Browser()->Zoom(), 150);
    QCOMPARE(text(card(*f)), QString("A long yellow fruit."));
  }
  // Absent, since the view was never switched.
  QVERIFY(p.value("Lexaro.ini", "VIEW", "AllDictionaries").isNull());
  QCOMPARE(p.value("Lexaro.ini", "VIEW", "ArticleZoom"), QString("150"));
  {
    auto f = p.start();
    f->OpenCard("apple");
    // With all dictionaries, each article is preceded by its dictionary's name.
    card(*f)->SwitchView(kAllDictionaries);
    QCOMPARE(text(card(*f)), QString("Fruit\nA round fruit of the orchard.\n"
                                     "Trees\nThe tree that bears apples."));
  }
  QCOMPARE(p.value("Lexaro.ini", "VIEW", "AllDictionaries"), QString("1"));
  {
    auto f = p.start();
    f->OpenCard("apple");
    QVERIFY(card(*f)->Info().ViewFlags & kAllDictionaries);
    QVERIFY(text(card(*f)).startsWith("Fruit\n"));
    // Switching back stores 0 at exit.
    card(*f)->SwitchView(kAllDictionaries);
  }
  QCOMPARE(p.value("Lexaro.ini", "VIEW", "AllDictionaries"), QString("0"));
}

namespace {
// Every event it receives throws, so that an exception passes through the application's event
// handling.
class TThrower : public QObject {
 public:
  bool event(QEvent*) override { throw std::runtime_error("broken command"); }
};
}  // namespace

void TQueryFormTest::exceptionRecorded() {
  TProgramDir p;
  auto f = p.start();
  auto* app = static_cast<TApplication*>(qApp);
  // The handler passes each caught exception to the form, which records it.
  app->setExceptionHandler([&](const QString& m) { f->HandleException(m); });
  TThrower thrower;
  QEvent e(QEvent::User);
  QCoreApplication::sendEvent(&thrower, &e);
  // Sent twice, so that each exception gets its own EXCEPTION section.
  QCoreApplication::sendEvent(&thrower, &e);
  // Cleared while the form still exists, since the handler refers to it.
  app->setExceptionHandler(nullptr);
  // Written at once, before the program ends.
  QCOMPARE(p.sections("Lexaro.ini", "EXCEPTION"), 2);
  QCOMPARE(p.value("Lexaro.ini", "EXCEPTION", "Message", 1), QString("broken command"));
  QCOMPARE(p.messages.shown.size(), 1);  // only the missing set file
}

// Closing the main window saves the open cards and the next start reopens them; Exit before
// closing saves none.
void TQueryFormTest::exitPaths() {
  TProgramDir p;
  twoDicts(p);
  {
    auto f = p.start();
    f->show();
    TResult* r = f->State().Dicts.Read("apple");
    f->State().OpenedWindows->OpenCardWindow("apple", r, QRect(40, 50, 440, 450), true);
    f->OpenCard("banana");
    QCOMPARE(f->State().OpenedWindows->count(), 2);
    // Each open card is saved as a WINDOW section, the card opened last first.
    f->close();
  }
  QCOMPARE(p.sections("Lexaro.ini", "WINDOW"), 2);
  QCOMPARE(p.value("Lexaro.ini", "WINDOW", "Key", 0), QString("banana"));
  QCOMPARE(p.value("Lexaro.ini", "WINDOW", "Key", 1), QString("apple"));
  {
    auto f = p.start();
    QCOMPARE(f->State().OpenedWindows->count(), 2);
    // After Exit the close saves no cards, so the next start opens none.
    f->Exit();
    f->close();  // what the application's quit does to every window
  }
  QCOMPARE(p.sections("Lexaro.ini", "WINDOW"), 0);
  auto f = p.start();
  QCOMPARE(f->State().OpenedWindows->count(), 0);
}

void TQueryFormTest::sessionSaveOnDiskAtOnce() {
  TProgramDir p;
  twoDicts(p);
  auto f = p.start();
  f->show();
  f->RefreshKeyList("banana");
  f->OpenSelectedKey();
  QCOMPARE(f->State().OpenedWindows->count(), 1);
  // The session manager asks; the display may go away right after, so everything is on
  // disk while the program still runs.
  f->SaveSession();
  QCOMPARE(p.value("Lexaro.ini", "WINDOW", "Key"), QString("banana"));
  QCOMPARE(p.value("Lexaro.ini", "KEY HISTORY", "Key"), QString("banana"));
  QCOMPARE(p.value("Lexaro.ini", "KEYLIST", "LastKey"), QString("banana"));
  QCOMPARE(p.sections("LexaroDicts.ini", "DICTIONARY"), 2);
  // The program goes on; closing it later records the card once.
  f->close();
  f.reset();
  // One WINDOW section, not two, so the session save and the exit save do not add up.
  QCOMPARE(p.sections("Lexaro.ini", "WINDOW"), 1);
}

// Loading a file that is not a set file shows one message and keeps the current set and its stored
// name; the file is left untouched, and the old set is still saved at exit.
void TQueryFormTest::badSetFile() {
  TProgramDir p;
  twoDicts(p);
  // The length is given because the bytes hold zeros.
  QByteArray junk(
      "\x7f"
      "ELF\0\0binary",
      12);
  p.write("picture.ini", junk);
  auto f = p.start();
  p.messages.shown.clear();
  f->LoadDictSet(p.file("picture.ini"));
  QCOMPARE(p.messages.shown.size(), 1);
  QVERIFY(p.messages.shown[0].contains("Not a dictionary set file: " + p.file("picture.ini")));
  QCOMPARE(f->State().Dicts.Count(), 2);
  QCOMPARE(f->Shell().StoredDictSetFile(), QString("LexaroDicts.ini"));
  f.reset();
  QCOMPARE(p.read("picture.ini"), junk);
  QCOMPARE(p.sections("LexaroDicts.ini", "DICTIONARY"), 2);
}

// A dictionary that cannot be read is reported once but keeps its button and its place in the set;
// the others work.
void TQueryFormTest::damagedDictionaryInSet() {
  TProgramDir p;
  QString fruit = p.dict("fruit.idx", kFruit);
  // Twenty copies of a text line, which is not an index.
  p.write("broken.idx", QByteArray("this is no index file\n").repeated(20));
  p.writeSet("LexaroDicts.ini", {{p.file("broken.idx"), 1}, {fruit, 1}});
  {
    auto f = p.start();
    QCOMPARE(p.messages.shown.size(), 1);
    QVERIFY(p.messages.shown[0].contains(p.file("broken.idx")));
    // The broken dictionary's button shows its Id, with the file in its tooltip.
    QCOMPARE(f->DictBar->buttons().size(), 2);
    QCOMPARE(f->DictBar->buttons()[0]->text(), QString::number(idAt(*f, 0)));
    QVERIFY(f->DictBar->buttons()[0]->toolTip().contains("broken.idx"));
    f->RefreshKeyList("ch");
    QCOMPARE(keys(*f), QStringList{"cherry"});
  }
  // The broken entry stays in the set file.
  QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile", 0), p.file("broken.idx"));
}

// Missing dictionary files are listed in one box offering Keep or Remove; Keep leaves them in the
// set, and Remove saves the set without them at once.
void TQueryFormTest::notOpenedKeepOrRemove() {
  TProgramDir p;
  QString fruit = p.dict("fruit.idx", kFruit);
  QList<QPair<QString, int>> set;
  // 25 missing files, more than the box lists.
  for (int i = 0; i < 25; ++i) set.append({p.file(QString("gone%1.idx").arg(i)), 1});
  set.append({fruit, 1});
  p.writeSet("LexaroDicts.ini", set);
  {
    auto f = p.start();  // no answer: the default button
    // With no answer queued, the fake returns the default, Keep.
    QCOMPARE(p.messages.offered, QStringList{"Keep|Remove default Keep"});
    QCOMPARE(p.messages.shown.size(), 1);
    const QString box = p.messages.shown[0];
    QVERIFY(box.startsWith("Error: "));
    // A screenful of names and how many more.
    QVERIFY(box.contains(p.file("gone19.idx")));
    // Twenty names are listed, gone0 to gone19, and the other 5 are counted.
    QVERIFY(!box.contains(p.file("gone20.idx")));
    QVERIFY2(box.contains("... and 5 more"), qPrintable(box));
    QCOMPARE(f->DictBar->buttons().size(), 26);
    const QString hint = f->DictBar->buttons()[0]->toolTip();
    QVERIFY2(hint.contains("gone0.idx") && hint.contains("the file is missing"), qPrintable(hint));
  }
  // Keep leaves all 26 entries in the set file.
  QCOMPARE(p.sections("LexaroDicts.ini", "DICTIONARY"), 26);

  // Remove: out of the set and the file saved at once; the next start asks nothing.
  p.messages.shown.clear();
  p.messages.offered.clear();
  // Answer 1 picks the second button, Remove.
  p.messages.answers = {1};
  {
    auto f = p.start();
    QCOMPARE(p.messages.offered.size(), 1);
    QCOMPARE(f->DictBar->buttons().size(), 1);
    QCOMPARE(p.sections("LexaroDicts.ini", "DICTIONARY"), 1);
    QCOMPARE(p.value("LexaroDicts.ini", "DICTIONARY", "DictFile"), fruit);
    f->RefreshKeyList("ch");
    QCOMPARE(keys(*f), QStringList{"cherry"});
  }
  p.messages.offered.clear();
  auto f = p.start();
  QVERIFY(p.messages.offered.isEmpty());
  QCOMPARE(f->State().Dicts.Count(), 1);
}

void TQueryFormTest::storedBoundsFitTheScreen() {
  TProgramDir p;
  twoDicts(p);
  // What a settings file without the sizes gives: 16777215.
  p.write("Lexaro.ini",
          "[SYSTEM]\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n\r\n[VIEW]\r\n"
          "ToolBar=1\r\nDictBar=1\r\nLeft=530\r\nTop=192\r\nWidth=16777215\r\n"
          "Height=16777215\r\n\r\n[DICT "
          "SET]\r\nDictSetFile=LexaroDicts.ini\r\n\r\n[KEYLIST]\r\nFulltextSearch=0\r\n\r\n"
          "[WINDOW]\r\nKey=apple\r\nLeft=40\r\nTop=50\r\n"
          "Right=16777215\r\nBottom=16777215\r\nPermanent=1\r\n");
  // The screen area less panels, which both windows must lie within.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  {
    auto f = p.start();
    // Oversized stored sizes are shrunk to fit.
    QVERIFY(area.contains(QRect(f->pos(), f->size())));
    auto* cards = static_cast<TCardRegistry*>(f->State().OpenedWindows.get());
    QCOMPARE(cards->count(), 1);
    TTextForm* card = TCardRegistry::form(*cards->Windows.windows.front());
    QVERIFY(area.contains(QRect(card->pos(), card->size())));
    f->close();
  }
  // The fitted bounds are what is saved.
  QVERIFY(p.value("Lexaro.ini", "VIEW", "Width").toInt() <= area.width());
  QVERIFY(p.value("Lexaro.ini", "VIEW", "Height").toInt() <= area.height());
  QVERIFY(p.value("Lexaro.ini", "WINDOW", "Right").toInt() <= area.x() + area.width());
  QVERIFY(p.value("Lexaro.ini", "WINDOW", "Bottom").toInt() <= area.y() + area.height());
}

// The first start's window, frame and query line included, lies on the primary screen;
// ctest runs this once more on a small screen at twice the scale (1280x800 pixels).
void TQueryFormTest::defaultWindowFitsTheScreen() {
  TProgramDir p;
  twoDicts(p);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  {
    auto f = p.start();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    // Polled, since the frame can still change after the window is exposed.
    QTRY_VERIFY(area.contains(f->frameGeometry()));
    const QRect line(f->QueryEdit->mapToGlobal(QPoint(0, 0)), f->QueryEdit->size());
    QVERIFY(area.contains(line));
    f->close();
  }
  // The saved bounds are Left, Top, Width and Height.
  const QRect saved(p.value("Lexaro.ini", "VIEW", "Left").toInt(),
                    p.value("Lexaro.ini", "VIEW", "Top").toInt(),
                    p.value("Lexaro.ini", "VIEW", "Width").toInt(),
                    p.value("Lexaro.ini", "VIEW", "Height").toInt());
  QVERIFY(area.contains(saved));
}

// A settings file that cannot be written costs one message and nothing else: the program keeps
// working, and a read-only directory is reported at start.
void TQueryFormTest::unwritableSettings() {
  TProgramDir p;
  twoDicts(p);
  QDir(p.path()).mkdir("Lexaro.ini");  // in the way of the settings file
  auto f = p.start();
  QVERIFY(!f->Failed());
  p.messages.shown.clear();
  // Two changes that each try to save, yet only one message appears.
  f->DeactivateAllItem->trigger();
  f->ActivateAllItem->trigger();
  QCOMPARE(p.messages.shown.size(), 1);
  QVERIFY(p.messages.shown[0].contains("Settings could not be saved"));
  f->RefreshKeyList("ch");
  QCOMPARE(keys(*f), QStringList{"cherry"});
  f.reset();

  // As root, the read-only folder below would still be writable.
  if (geteuid() == 0) QSKIP("root writes into read-only folders");
  TProgramDir q;
  // The program directory becomes read-only: the owner may only read and search it.
  QFile::setPermissions(q.path(), QFile::ReadOwner | QFile::ExeOwner);
  {
    auto g = q.start();
    QVERIFY(!g->Failed());
    QVERIFY(q.messages.shown.join('\n').contains("is not writable"));
  }
  // Write permission is restored so the temporary directory can be removed.
  QFile::setPermissions(q.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Without an address in the file the card's Wikipedia is the interface language's;
// a stored address stays whatever the language.
void TQueryFormTest::wikipediaFollowsTheLanguage_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("used");
  const QString en = "https://en.wikipedia.org/wiki/", ru = "https://ru.wikipedia.org/wiki/";
  // Rows without a chosen locale expect the address for the system's language.
  const QString system = QLocale::system().language() == QLocale::Russian ? ru : en;
  QTest::newRow("first start") << QString() << system;
  QTest::newRow("Russian") << "[Locale]\r\nLocaleID=1049\r\n" << ru;
  QTest::newRow("English") << "[Locale]\r\nLocaleID=1033\r\n" << en;
  // A language without its own address falls back to the English one.
  QTest::newRow("German has none of its own") << "[Locale]\r\nLocaleID=1031\r\n" << en;
  QTest::newRow("no locale chosen") << "[VIEW]\r\nToolBar=1\r\n" << system;
  QTest::newRow("stored stays") << "[SYSTEM]\r\nWikipediaURL=https://ru.wikipedia.org/wiki/"
                                   "\r\n\r\n[Locale]\r\nLocaleID=1033\r\n"
                                << ru;
  QTest::newRow("stored stays in Russian") << "[SYSTEM]\r\nWikipediaURL=https://de.wikipedia.org/"
                                              "wiki/\r\n\r\n[Locale]\r\nLocaleID=1049\r\n"
                                           << "https://de.wikipedia.org/wiki/";
}

void TQueryFormTest::wikipediaFollowsTheLanguage() {
  QFETCH(QString, file);
  QFETCH(QString, used);
  TProgramDir p;
  // An empty row writes no settings file, which makes this a first start.
  if (!file.isEmpty()) p.write("Lexaro.ini", file.toUtf8());
  {
    auto f = p.start();
    QCOMPARE(QString::fromStdString(f->State().WikipediaURL), used);
  }
  // The first start keeps the language's address as the default it was given.
  if (file.isEmpty()) QCOMPARE(p.value("Lexaro.ini", "SYSTEM", "WikipediaURL"), used);
}

// The Russian language file translates menus, tooltips and messages, and each of its items matches
// an object in the window its section names.
void TQueryFormTest::russianLanguageFile() {
  TProgramDir p;
  p.write("Lexaro.ini",
          "[SYSTEM]\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n\r\n[VIEW]\r\n"
          "ToolBar=1\r\nDictBar=1\r\n\r\n[Locale]\r\nLocaleID=1049\r\n");
  auto f = p.start();
  QCOMPARE(f->FileMenu->title(), QString("&Файл"));
  QCOMPARE(f->AddDictAction->toolTip(), QString("Добавить словарь"));
  QCOMPARE(f->Message("Activate"), QString("Включить"));
  QVERIFY(p.messages.shown.value(0).contains("Файл набора словарей не существует: "));

  // Every item names an object of its window and a property it has.
  TInfoForm info(f.get());
  TOptionsForm options(f->Shell(), f.get());
  const QList<QPair<QString, QWidget*>> windows = {
      {"TQueryForm", f.get()}, {"TInfoForm", &info}, {"TOptionsForm", &options}};
  // Each section is named after a window class, and each item has the form object.property.
  for (const auto& [section, window] : windows) {
    QStringList items = p.itemNames("Lexaro_RUS.lng", section);
    QVERIFY2(items.size() > 5, qPrintable(section));
    for (const QString& item : items) {
      QString name = item.section('.', 0, 0), property = item.section('.', 1);
      QVERIFY2(property == "Caption" || property == "Hint", qPrintable(item));
      // The window itself matches when the item names it; otherwise a child with that object name.
      QObject* object = window->objectName() == name ? window : window->findChild<QObject*>(name);
      QVERIFY2(object, qPrintable(section + ": no object " + item));
    }
  }
  // And every message the program asks for by key is there.
  QStringList messages = p.itemNames("Lexaro_RUS.lng", "Custom-Messages");
  for (const char* key : {"Activate", "Deactivate", "OptionsModified", "OptionsModifiedNeedRestart",
                          "CardFoundIn", "CardDictionaries", "CardReadWikipedia", "KeyListNotFound",
                          "KeyListHits", "FulltextMark"}) {
    QVERIFY2(messages.contains(key), key);
  }
}

// Under the Russian file no English is left in any window, menu or message, counts
// take their plural forms, and the menu bar shows all its menus.
void TQueryFormTest::wholeInRussian() {
  // Starts with a card open and the Russian file, shows every window, and looks for English left
  // anywhere.
  TProgramDir p;
  twoDicts(p);
  p.write("Lexaro.ini",
          "[SYSTEM]\r\nReaderDll=Reader.dll\r\nKeyscanDll=Keyscan.dll\r\n\r\n[VIEW]\r\n"
          "ToolBar=1\r\nDictBar=1\r\n\r\n[DICT SET]\r\nDictSetFile=LexaroDicts.ini\r\n\r\n"
          "[KEYLIST]\r\nFulltextSearch=0\r\n\r\n[WINDOW]\r\nKey=apple\r\nLeft=40\r\nTop=50\r\n"
          "Right=16777215\r\nBottom=16777215\r\nPermanent=1\r\n\r\n[Locale]\r\nLocaleID=1049\r\n");
  auto f = p.start();
  TInfoForm info(f.get());
  TOptionsForm options(f->Shell(), f.get());
  TAboutForm about;
  // Gives the form these dialogs, so the checks see the ones it shows.
  f->setDialogs(&info, &options, &about);
  for (QWidget* w : std::initializer_list<QWidget*>{&info, &options, &about}) {
    TLocalizer::instance()->translate(w);  // as the program does once they are made
  }
  f->ShowAbout();
  auto* cards = static_cast<TCardRegistry*>(f->State().OpenedWindows.get());
  QCOMPARE(cards->count(), 1);
  TTextForm* card = TCardRegistry::form(*cards->Windows.windows.front());
  // Product names, and the data: dictionaries' names and descriptions, their files and
  // the set file's, the word looked up.
  const QStringList allowed = {"Mossfox", "Shell", "Lexaro", "OK",        "Fruit", "fruit",
                               "Trees",   "of",    "Europe", "Fr",        "apple", "LexaroDicts",
                               "ini",     "idx",   "URL",    "Wikipedia", "Shift", "F3"};
  QStringList left;
  for (QWidget* w : std::initializer_list<QWidget*>{f.get(), &info, &options, &about, card}) {
    left << visibletexts::english(visibletexts::of(w), allowed);
  }
  QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
  const QStringList messages = p.itemNames("Lexaro_RUS.lng", "Custom-Messages");
  // Each key that messageKeys returns for the lexaro and client/ui sources must be in the Russian
  // file.
  for (const QString& key : visibletexts::messageKeys(LEXARO_SOURCE_DIR, {"lexaro", "client/ui"})) {
    QVERIFY2(messages.contains(key), qPrintable("no message " + key + " in Lexaro_RUS.lng"));
  }
  // Counts in the forms of the language.
  TLocalizer* localizer = TLocalizer::instance();
  // Worked: 1 and 21 take one form, 2 and 11 another; passing "-" as the fallback shows that the
  // translation, not the fallback, is used.
  QCOMPARE(
      localizer->plural("CardFoundInCount", 1, "Found in %1 dictionary|Found in %1 dictionaries"),
      QString("Найдено в 1 словаре"));
  QCOMPARE(localizer->plural("CardFoundInCount", 2, "-"), QString("Найдено в 2 словарях"));
  QCOMPARE(localizer->plural("CardFoundInCount", 11, "-"), QString("Найдено в 11 словарях"));
  QCOMPARE(localizer->plural("CardFoundInCount", 21, "-"), QString("Найдено в 21 словаре"));
  // Qt's own texts follow the language.
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
  // The whole menu bar fits: Help is not behind the overflow arrow.
  QMenuBar* bar = f->menuBar();
  f->show();
  QVERIFY(QTest::qWaitForWindowExposed(f.get()));
  // The window must be at least as wide as the bar's size hint, and Help must end inside the bar.
  QVERIFY(f->width() >= bar->sizeHint().width());
  QVERIFY2(bar->actionGeometry(f->HelpMenu->menuAction()).right() < bar->width(),
           qPrintable(QString::number(bar->width())));
}

namespace {

// A test argument may name a function followed by ':' and a data tag; only the part before the
// first ':' is matched, as a method taking no arguments.
bool hasTestFunction(const QObject& test, const char* arg) {
  const QByteArray name = QByteArray(arg).split(':').first();
  return test.metaObject()->indexOfMethod(name + "()") >= 0;
}

// Runs test with the arguments, less the test functions of the other objects; not at
// all when only those were named.
int run(QObject& test, const QList<QObject*>& all, int argc, char** argv) {
  // The program name is always passed on.
  std::vector<char*> args{argv[0]};
  bool others = false, own = false;
  for (int i = 1; i < argc; ++i) {
    // This object's test names and any other options are passed on; names owned by other objects
    // are dropped, so qExec does not reject them.
    if (hasTestFunction(test, argv[i])) {
      own = true;
    } else if (std::any_of(all.begin(), all.end(),
                           [&](QObject* o) { return hasTestFunction(*o, argv[i]); })) {
      others = true;
      continue;
    }
    args.push_back(argv[i]);
  }
  // Skips this object when only other objects' tests were named; with no names given, every object
  // runs.
  if (others && !own) return 0;
  return QTest::qExec(&test, int(args.size()), args.data());
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  // Closing a tested window must not quit the application before the remaining tests run.
  app.setQuitOnLastWindowClosed(false);
  TKeyListTest keylist;
  TQueryFormTest form;
  TRemoteDictTest remote;
  const QList<QObject*> all{&keylist, &form, &remote};
  int status = 0;
  // Statuses are ORed, so any failing object makes the exit status nonzero.
  for (QObject* test : all) status |= run(*test, all, argc, argv);
  return status;
}
