// Card windows with the real browser under a real X server, over the built Reader and
// dictionaries written for the test. Pages are read through the browser, never pixels.
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "bindings/treeconfdll.h"
#include "client/openeddicts.h"
#include "client/tests/testdicts.h"
#include "client/ui/application.h"
#include "client/ui/browser.h"
#include "client/ui/filedialogs.h"
#include "client/ui/soundplayer.h"
#include "client/ui/tests/localhttp.h"
#include "client/ui/tests/spokenwav.h"
#include "lexaro/cardregistry.h"

namespace {

// Waits in a real event loop: the browser engine answers through many posted events,
// which a sleeping wait would hold back.
bool until(const std::function<bool()>& done, int timeout = 15000) {
  // Checks once before any loop, so a condition already true returns at once; the final done()
  // call decides the result, so a condition that turns true just as the timeout fires still
  // counts.
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  // Polls every 5 ms. The loop ends either when done() holds or when the single-shot timer fires
  // after timeout ms, which is 15000 by default.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// Processes this one started (the web engine's helpers).
int childProcesses() {
  // Counts every /proc entry whose stat file names this process as parent; entries without a
  // readable stat file are skipped.
  int n = 0;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // The parent pid is the second field after the last ')', because the command name in
    // parentheses may itself hold spaces or parentheses. For example, "123 (a b) S 456 ..." gives
    // fields "S", "456".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toLongLong() == getpid()) ++n;
  }
  return n;
}

// The card as a reader sees it, beside its page.
struct TCardLook {
  // Caption is the window title, Status the status label, Location the browser's location; Dicts
  // and Sources are all entries of the two lists, and Dict and Source their current indices, -1
  // until read.
  QString Caption, Status, Location;
  QStringList Dicts, Sources;
  int Dict = -1, Source = -1;
  QString Buttons;  // the enabled ones of the article buttons, as "+" and "-"
  QString Page;     // the article's text; empty for a web page
  // The defaulted comparison covers every field, so a QCOMPARE of two looks fails on any single
  // difference.
  bool operator==(const TCardLook&) const = default;
};

// QTest uses this overload when a QCOMPARE of two looks fails. Lists are joined with commas and
// each current index follows its list in brackets, e.g. "First,Second [0]".
char* toString(const TCardLook& c) {
  return QTest::toString(QString("%1 | %2 | %3 | %4 [%5] | %6 [%7] | %8 | %9")
                             .arg(c.Caption, c.Status, c.Location, c.Dicts.join(','))
                             .arg(c.Dict)
                             .arg(c.Sources.join(','))
                             .arg(c.Source)
                             .arg(c.Buttons, c.Page));
}

QByteArray slurp(const QString& path) {
  QFile f(path);
  // A file that cannot be opened yields "<missing>" rather than empty bytes, so comparing it with
  // another missing or empty file cannot pass by accident.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// One registry and one set of opened dictionaries serve every test slot and are built once in
// initTestCase. After each slot, cleanup drops all card windows and restores the default view
// flags, so each test starts with no cards but the same dictionaries.
class TTextFormTest : public QObject {
  Q_OBJECT

 private:
  // Holds the bin and tmp folders, the written dictionaries, the bell sound and saved pages; it is
  // removed with the test object.
  QTemporaryDir dir;
  QString programDir, tempDir;
  TOpenedDicts dicts;
  std::unique_ptr<TCardRegistry> cards;
  // A local HTTP server that the registry's Wikipedia address points at. Tests read its logged
  // request paths and set hold to keep a request unanswered.
  TLocalHttp web;

  template <typename T>
  T* find(TTextForm* form, const char* name) {
    T* w = form->findChild<T*>(name);
    // qFatal ends the whole run, since every later step would use the missing control.
    if (!w) qFatal("no control %s", name);
    return w;
  }
  bool enabled(TTextForm* form, const char* name) {
    return find<QToolButton>(form, name)->isEnabled();
  }
  QString status(TTextForm* form) { return find<QLabel>(form, "StatusLabel")->text(); }
  QStringList items(TTextForm* form, const char* combo) {
    // Texts of all entries in list order, so they compare directly with QStringList literals.
    QStringList out;
    auto* c = find<QComboBox>(form, combo);
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // Waits until the card shows its newest record file, fully loaded.
  bool settled(TTextForm* form) {
    return until(
        [&] {
          // Complete alone could still describe the previous page, so the location must also equal
          // the last record file written for the card.
          TBrowser* b = form->Browser();
          return b->ReadyState() == TBrowser::TReadyState::Complete &&
                 !form->Info().TempFiles.empty() &&
                 b->LocationFile() == QString::fromStdString(form->Info().TempFiles.back());
        },
        15000);
  }
  // For web pages and earlier record files, which are not the newest record file; the locations
  // are compared as QUrl rather than as raw text.
  bool settledOn(TTextForm* form, const QString& location) {
    return until(
        [&] {
          return form->Browser()->ReadyState() == TBrowser::TReadyState::Complete &&
                 QUrl(form->Browser()->Location()) == QUrl(location);
        },
        15000);
  }
  TPageText read(TTextForm* form) {
    TPageText out;
    bool done = false;
    // ReadPage answers through a callback, so the wait runs the event loop for up to 10 s; without
    // an answer the text is "<no answer>", which fails any comparison instead of reading as an
    // empty page.
    form->Browser()->ReadPage([&](const TPageText& p) {
      out = p;
      done = true;
    });
    if (!until([&] { return done; }, 10000)) out.Text = "<no answer>";
    return out;
  }
  QString page(TTextForm* form) { return read(form).Text.trimmed(); }
  TTextForm* open(const QString& key, bool permanent = false) {
    // Looks the key up in every opened dictionary; qFatal ends the run if none has it.
    TResult* result = dicts.Read(key.toUtf8().constData());
    if (!result) qFatal("no articles for %s", qPrintable(key));
    // The registry may hand back a card that is already open, so callers compare the returned
    // pointer to see whether a card was reused.
    TTextForm* form = cards->ShowKey(key, result, std::nullopt, permanent);
    // A card that does not settle only warns, leaving the later checks to report the failure.
    if (!settled(form)) qWarning("card for %s did not settle", qPrintable(key));
    return form;
  }
  // A key pressed in the card as the user would: the card is the active window.
  void press(TTextForm* form, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    form->activateWindow();
    // Keys sent to a window that is not active may not reach its shortcuts, so a failed wait is
    // reported.
    if (!QTest::qWaitForWindowActive(form)) qWarning("card not active");
    QTest::keyClick(form, Qt::Key(key), mods);
  }
  // Record files are named vlr*, as recordFileBytes checks, so this counts record files left in
  // the test's temporary folder.
  QStringList tempFiles() { return QDir(tempDir).entryList(QStringList() << "vlr*", QDir::Files); }
  TCardLook look(TTextForm* form) {
    TCardLook c;
    c.Caption = form->windowTitle();
    c.Status = status(form);
    c.Location = form->Browser()->Location();
    c.Dicts = items(form, "IndexCombo");
    c.Sources = items(form, "SourceCombo");
    c.Dict = find<QComboBox>(form, "IndexCombo")->currentIndex();
    c.Source = find<QComboBox>(form, "SourceCombo")->currentIndex();
    // Buttons are recorded in this order, so "------" means every article button is disabled.
    for (const char* b : {"PrevDictionaryButton", "NextDictionaryButton", "PrevSourceButton",
                          "NextSourceButton", "FirstButton", "NextButton"}) {
      c.Buttons += enabled(form, b) ? '+' : '-';
    }
    // The page text is read only when a local file is shown, so a web page leaves Page empty and
    // its look never waits on the reader.
    if (!form->Browser()->LocationFile().isEmpty()) c.Page = page(form);
    return c;
  }
  QScrollBar* articleScroll(TTextForm* form) {
    // The article is shown by the QTextBrowser named ArticleView inside the browser; its vertical
    // bar measures scrolling.
    return form->Browser()->findChild<QTextBrowser*>("ArticleView")->verticalScrollBar();
  }

 private slots:
  void initTestCase();
  void cleanup() {
    // Clearing the window list drops every card, and with them their record files
    // (tempFilesGoWithTheCard relies on this); the flags go back to the defaults so no test
    // inherits panels or reusable cards from the one before.
    cards->Windows.windows.clear();
    cards->Windows.DefaultViewFlags = kToolPanel | kIndexPanel | kMenuBar;
  }
  // Destroys the registry and its cards while the application still runs.
  void cleanupTestCase() { cards.reset(); }

  void dictionariesAndStatusLine();
  void sourcesAndLocations();
  void recordFileBytes();
  void wikipediaAddressAndStop();
  void saveCardAndAllCards();
  void crossReferenceAndBack();
  void backAndForwardBringTheWholeCard();
  void everyDictionaryOnOnePage();
  void keysScrollTheArticle();
  void doubleClickLooksUpTheWord();
  void permanentCardsAndReuse();
  void viewKeysWithAndWithoutMenuBar();
  void tempFilesGoWithTheCard();
  void noRecordFileSaysWhy();
  void pronounceSoundOrSpeech();
  void picturesAndSoundsFromTheResourceFile();
};

namespace {

// An article taller than the card.
std::string longText() {
  std::string text;
  for (int i = 1; i <= 80; ++i) text += "<p>line " + std::to_string(i) + "</p>";
  return text;
}

}  // namespace

// Builds bin and tmp folders, the stylesheet, four dictionaries and a sound file, then opens the
// dictionaries in the order First, Second, Sounds, German, matching the dictionary lists the tests
// expect.
void TTextFormTest::initTestCase() {
  QVERIFY(dir.isValid());
  programDir = dir.filePath("bin") + "/";
  tempDir = dir.filePath("tmp") + "/";
  QVERIFY(QDir().mkpath(programDir) && QDir().mkpath(tempDir));
  // Record files link this stylesheet by its full path in the program folder, and SaveAllCards
  // copies it beside a saved page.
  QFile css(programDir + "record.css");
  QVERIFY(css.open(QIODevice::WriteOnly));
  css.write("body { margin: 1em; }\n");
  css.close();

  testdicts::Dict first;
  first.name = "First";
  first.sources = {"Main", "Extra", "Third"};
  // Each record is key, article and source index. Moscow has two locations in source 0 and one
  // each in sources 1 and 2. fold tests line feeds, ref a cross-reference, and a<b& escaping in
  // the title.
  first.records = {{"Moscow", "<p>first location</p>", 0},
                   {"Moscow", "<p>second location</p>", 0},
                   {"Moscow", "<p>extra</p>", 1},
                   {"Moscow", "<p>third</p>", 2},
                   {"fold", "a\nb\n", 0},
                   {"ref", "<p>see <a id=r href=\"vlref:Moscow\">Moscow</a></p>", 0},
                   {"a<b&", "<i>x</i>", 0},
                   {"long", longText(), 0},
                   {"\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0 #1", "<p>tree</p>", 0}};
  testdicts::Dict second;
  second.name = "Second";
  second.sources = {"Zero"};
  // Second's long article begins with a marker paragraph, so the test can find where Second starts
  // on the combined page.
  second.records = {{"Moscow", "<p>second dict</p>", 0},
                    {"long", "<p>second long</p>" + longText(), 0}};
  // Words to pronounce: one with a recorded sound beside its dictionary, one in a
  // dictionary that names the language of its headwords, one in a dictionary that
  // does not.
  testdicts::Dict sounds;
  sounds.name = "Sounds";
  sounds.records = {{"bell", "<p>a bell <a href=\"sound://bell.wav\">ring</a></p>", 0},
                    {"\xD0\xB4\xD0\xBE\xD0\xBC", "<p>house</p>", 0}};
  testdicts::Dict german;
  german.name = "German";
  german.records = {{"Haus", "<p>house</p>", 0}};
  german.metadata = {{"INFO.KeyLanguage", "de"}};
  QFile bell(dir.filePath("bell.wav"));
  QVERIFY(bell.open(QIODevice::WriteOnly));
  bell.write("RIFF-recorded-bell");
  bell.close();
  const std::filesystem::path base = dir.path().toStdString();
  testdicts::write(base / "first.idx", first);
  testdicts::write(base / "second.idx", second);
  testdicts::write(base / "sounds.idx", sounds);
  testdicts::write(base / "german.idx", german);
  // Both libraries must load (Open returns 1) before any dictionary is opened.
  QCOMPARE(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
  dicts.OpenDict((base / "first.idx").c_str(), 1);
  dicts.OpenDict((base / "second.idx").c_str(), 1);
  dicts.OpenDict((base / "sounds.idx").c_str(), 1);
  dicts.OpenDict((base / "german.idx").c_str(), 1);

  // Record files go to tmp. The Wikipedia address is a function, so it reads the server's base
  // address each time a card asks.
  cards = std::make_unique<TCardRegistry>(dicts, programDir.toStdString());
  cards->Context.TempDir = tempDir.toStdString();
  cards->Context.WikipediaURL = [this] { return (web.base() + "wiki/").toStdString(); };
  // Links leaving the program go to a no-op opener, so no outside program is started during the
  // tests.
  TBrowser::setExternalOpener([](const QUrl&) {});
}

void TTextFormTest::dictionariesAndStatusLine() {
  TTextForm* form = open("Moscow");
  // Moscow is in First and Second, so the status counts 2, and the card starts on First's first
  // source and first location.
  QCOMPARE(status(form), QString("Found in 2 dictionaries"));
  QCOMPARE(items(form, "IndexCombo"), QStringList({"First", "Second"}));
  QVERIFY(!enabled(form, "PrevDictionaryButton"));
  QVERIFY(enabled(form, "NextDictionaryButton"));
  QCOMPARE(form->windowTitle(), QString("Moscow"));
  QCOMPARE(find<QToolButton>(form, "WikiButton")->toolTip(),
           QString("Read Wikipedia article on moscow'"));
  QCOMPARE(page(form), QString("first location"));
  // Articles start no engine process.
  QCOMPARE(childProcesses(), 0);

  // Moving to the last dictionary disables Next and enables Previous, and the source list is
  // replaced by Second's single source.
  find<QToolButton>(form, "NextDictionaryButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("second dict"));
  QVERIFY(enabled(form, "PrevDictionaryButton"));
  QVERIFY(!enabled(form, "NextDictionaryButton"));
  QCOMPARE(items(form, "SourceCombo"), QStringList({"Zero"}));
  find<QToolButton>(form, "PrevDictionaryButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("first location"));
  QCOMPARE(find<QComboBox>(form, "IndexCombo")->currentIndex(), 0);
}

void TTextFormTest::sourcesAndLocations() {
  TTextForm* form = open("Moscow");
  QCOMPARE(items(form, "SourceCombo"), QStringList({"Main", "Extra", "Third"}));
  // Main holds two Moscow locations, so Next starts enabled and First disabled.
  QVERIFY(enabled(form, "NextButton"));
  QVERIFY(!enabled(form, "FirstButton"));

  // Space moves to the next location in the same source; the source index stays 0.
  press(form, Qt::Key_Space);
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("second location"));
  QVERIFY(enabled(form, "FirstButton"));
  QVERIFY(!enabled(form, "NextButton"));
  QCOMPARE(find<QComboBox>(form, "SourceCombo")->currentIndex(), 0);
  press(form, Qt::Key_Space);  // no further location: nothing
  QCOMPARE(page(form), QString("second location"));

  find<QToolButton>(form, "FirstButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("first location"));
  QVERIFY(!enabled(form, "FirstButton"));
  QVERIFY(enabled(form, "NextButton"));

  // Choosing Third in the list loads it directly. As the last source with a single location, it
  // leaves both NextSourceButton and NextButton off.
  find<QComboBox>(form, "SourceCombo")->setCurrentIndex(2);
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("third"));
  QVERIFY(!enabled(form, "NextSourceButton"));
  QVERIFY(enabled(form, "PrevSourceButton"));
  QVERIFY(!enabled(form, "NextButton"));
  // The previous source from Third is Extra.
  find<QToolButton>(form, "PrevSourceButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("extra"));
}

void TTextFormTest::recordFileBytes() {
  // The expected bytes are the title holding the escaped key, a link to record.css by its full
  // path, then the article and the closing tags.
  const QByteArray head = "<html><head><title>";
  const QByteArray link = "</title>\n<link type=\"text/css\" rel=\"stylesheet\" href=\"" +
                          programDir.toUtf8() + "record.css\"/>\n</head><body>\n";
  TTextForm* form = open("fold");
  // Line feeds folded in place, the last one kept.
  QCOMPARE(slurp(QString::fromStdString(form->Info().TempFiles.back())),
           head + "fold" + link + "a b\n\n</body></html>");
  QCOMPARE(page(form), QString("a b"));
  // The key is escaped in the title as "a&lt;b&amp;", while the article's own markup is written
  // unchanged; the browser then reports the unescaped title.
  form = open("a<b&");
  QCOMPARE(slurp(QString::fromStdString(form->Info().TempFiles.back())),
           head + "a&lt;b&amp;" + link + "<i>x</i>\n</body></html>");
  QCOMPARE(read(form).Title, QString("a<b&"));
  // Record files are named vlr*.tmp, the pattern tempFiles counts.
  const QString name = QFileInfo(QString::fromStdString(form->Info().TempFiles.back())).fileName();
  QVERIFY2(name.startsWith("vlr") && name.endsWith(".tmp"), qPrintable(name));
}

void TTextFormTest::wikipediaAddressAndStop() {
  TTextForm* form = open(QString::fromUtf8("ёлка #1"));
  auto* wiki = find<QToolButton>(form, "WikiButton");
  // Clearing the log first means it holds only the request made by this click.
  web.paths.clear();
  wiki->click();
  // The key's letters, its space and its '#' are all percent-encoded in the path, so "#1" is not
  // taken as a fragment.
  const QString address = web.base() + "wiki/%D1%91%D0%BB%D0%BA%D0%B0%20%231";
  QVERIFY(settledOn(form, address));
  QCOMPARE(web.paths, QStringList({"/wiki/%D1%91%D0%BB%D0%BA%D0%B0%20%231"}));
  // While a web page is shown, the status line holds its address.
  QCOMPARE(QUrl(status(form)), QUrl(address));

  form = open("Moscow");
  QCOMPARE(status(form), QString("Found in 2 dictionaries"));
  // With hold set the server leaves the request unanswered, so the page stays Loading. A second
  // click on the same button stops it: the state is Complete at once and the icon is
  // WikiImages[0].
  web.hold = true;
  wiki->click();
  QVERIFY(until([&] { return web.paths.contains("/wiki/moscow"); }, 15000));
  QCOMPARE(form->Browser()->ReadyState(), TBrowser::TReadyState::Loading);
  wiki->click();  // stops
  QCOMPARE(form->Browser()->ReadyState(), TBrowser::TReadyState::Complete);
  QCOMPARE(wiki->icon().cacheKey(), form->WikiImages[0].cacheKey());
  // Released so that later web loads get answers.
  web.hold = false;
}

void TTextFormTest::saveCardAndAllCards() {
  // Scripted dialogs take their answers from saveAnswers and record every request; the scope
  // installs them for this test only.
  TScriptedFileDialogs answers;
  TFileDialogsScope scope(&answers);
  const QString out = dir.filePath("saved");
  QVERIFY(QDir().mkpath(out));

  TTextForm* form = open("Moscow");
  press(form, Qt::Key_Space);  // the second location is the one shown
  QVERIFY(settled(form));
  answers.saveAnswers = {out + "/card.html"};
  form->SaveCard();
  QCOMPARE(answers.requests.back().filter,
           QString("HTML files|*.html|Text files|*.txt|All files|*.*"));
  QVERIFY(answers.requests.back().overwritePrompt);
  // Save Card writes exactly the shown record file, here the second location reached with Space.
  QCOMPARE(slurp(out + "/card.html"), slurp(QString::fromStdString(form->Info().TempFiles.back())));

  answers.saveAnswers = {out + "/all.html"};
  // The combined page links record.css by a relative name, which is why the stylesheet is copied
  // into the same folder.
  form->SaveAllCards();
  // Each dictionary's first source with all its locations.
  QCOMPARE(slurp(out + "/all.html"),
           QByteArray("<html><head><title>Moscow</title>\n"
                      "<link type=\"text/css\" rel=\"stylesheet\" href=\"record.css\"/>\n"
                      "</head><body>\n"
                      "<p>first location</p><br><br>\n\n"
                      "<p>second location</p><br><br>\n\n"
                      "<p>second dict</p><br><br>\n\n"
                      "</body></html>\n"));
  QCOMPARE(slurp(out + "/record.css"), slurp(programDir + "record.css"));

  // A web page has no file behind it: nothing is written.
  find<QToolButton>(form, "WikiButton")->click();
  QVERIFY(settledOn(form, web.base() + "wiki/moscow"));
  answers.saveAnswers = {out + "/web.html"};
  form->SaveCard();
  QVERIFY(!QFile::exists(out + "/web.html"));
  // Cancel writes nothing either.
  form->SaveAllCards();
  // The three files are card.html, all.html and the copied record.css.
  QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
}

void TTextFormTest::crossReferenceAndBack() {
  TTextForm* form = open("ref");
  const QString before = QString::fromStdString(form->Info().TempFiles.back());
  QCOMPARE(find<QComboBox>(form, "IndexCombo")->count(), 1);
  // ref's only link is vlref:Moscow.
  QCOMPARE(read(form).Links, QStringList("vlref:Moscow"));
  // The link followed from the keyboard.
  auto* view = form->Browser()->findChild<QTextBrowser*>("ArticleView");
  // Tab moves focus to the link and Return follows it, as a keyboard reader would.
  form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Tab);
  QTest::keyClick(view, Qt::Key_Return);
  // Following the reference loads Moscow into the same card, with both dictionaries in its list,
  // and enables Back.
  QVERIFY(until([&] { return form->windowTitle() == "Moscow"; }, 10000));
  QVERIFY(settled(form));
  QCOMPARE(form->Info().Key, std::string("Moscow"));
  QCOMPARE(items(form, "IndexCombo"), QStringList({"First", "Second"}));
  QCOMPARE(page(form), QString("first location"));
  QVERIFY(enabled(form, "BackButton"));
  // Back returns to ref's record file, whose path was taken before leaving it.
  find<QToolButton>(form, "BackButton")->click();
  QVERIFY(settledOn(form, QUrl::fromLocalFile(before).toString()));
  QCOMPARE(page(form), QString("see Moscow"));
  // The keys and the mouse's buttons of a browser go the same way.
  press(form, Qt::Key_Right, Qt::AltModifier);
  QVERIFY(until([&] { return page(form) == "first location"; }));
  // The mouse's Back button over the article goes back as well.
  QTest::mouseClick(view->viewport(), Qt::BackButton);
  QVERIFY(until([&] { return page(form) == "see Moscow"; }));
  // The next key goes to this card, which now counts as showing Moscow.
  QCOMPARE(open("Moscow"), form);
}

// Each step's card comes back whole with Back and again with Forward, whichever way
// the reader goes there: lists and their choices, caption, status line, buttons.
void TTextFormTest::backAndForwardBringTheWholeCard() {
  TTextForm* form = open("Moscow");
  auto* view = form->Browser()->findChild<QTextBrowser*>("ArticleView");
  struct TStep {
    const char* what;
    std::function<void()> go;
  };
  // Four steps from Moscow: source Extra, dictionary Second, a reference to fold, then fold's web
  // page. With the start this records five looks.
  const std::vector<TStep> steps = {
      {"next source", [&] { find<QToolButton>(form, "NextSourceButton")->click(); }},
      {"next dictionary", [&] { find<QToolButton>(form, "NextDictionaryButton")->click(); }},
      {"cross-reference", [&] { form->FollowReference("fold"); }},
      {"web page", [&] { find<QToolButton>(form, "WikiButton")->click(); }},
  };
  std::vector<TCardLook> shown = {look(form)};
  for (const TStep& step : steps) {
    step.go();
    // Each step must reach a complete page at a new location; a step that loads nothing times out
    // and reports its name.
    QVERIFY2(until([&] {
               return form->Browser()->ReadyState() == TBrowser::TReadyState::Complete &&
                      form->Browser()->Location() != shown.back().Location;
             }),
             step.what);
    shown.push_back(look(form));
  }
  // What was recorded is what each step shows.
  QCOMPARE(shown[1].Source, 1);
  QCOMPARE(shown[1].Page, QString("extra"));
  QCOMPARE(shown[2].Sources, QStringList("Zero"));
  // After the reference the card shows fold, found only in First. Its web page disables all six
  // article buttons and puts the page's address in the status.
  QCOMPARE(shown[3].Dicts, QStringList("First"));
  QCOMPARE(shown[3].Status, QString("Found in 1 dictionary"));
  QCOMPARE(shown[3].Caption, QString("fold"));
  QCOMPARE(shown[4].Buttons, QString("------"));
  QCOMPARE(shown[4].Caption, QString("fold"));
  QCOMPARE(QUrl(shown[4].Status), QUrl(web.base() + "wiki/fold"));

  // Back by the button, the keys and the mouse's button, then forward the same ways.
  const std::vector<std::function<void(bool)>> ways = {
      [&](bool back) { find<QToolButton>(form, back ? "BackButton" : "ForwardButton")->click(); },
      [&](bool back) { press(form, back ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier); },
      [&](bool back) {
        // The web view takes the mouse itself; its buttons are tried on articles.
        if (form->Browser()->LocationFile().isEmpty()) {
          // Used instead of the mouse whenever no local file is shown.
          find<QToolButton>(form, back ? "BackButton" : "ForwardButton")->click();
        } else {
          QTest::mouseClick(view->viewport(), back ? Qt::BackButton : Qt::ForwardButton);
        }
      },
  };
  // The way is chosen by way modulo 3, so successive steps cycle button, keys and mouse. It waits
  // until location and status both match the recorded look; the caller then compares the whole
  // look.
  auto stepTo = [&](int at, bool back, int way) {
    ways[size_t(way) % ways.size()](back);
    const TCardLook& want = shown[size_t(at)];
    return until([&] {
      return form->Browser()->ReadyState() == TBrowser::TReadyState::Complete &&
             form->Browser()->Location() == want.Location && status(form) == want.Status;
    });
  };
  // Back from look 3 down to look 0, the ways cycling button, keys, mouse, button. At the start
  // Back is disabled and the key is Moscow again.
  for (int at = int(shown.size()) - 2, way = 0; at >= 0; --at, ++way) {
    QVERIFY2(stepTo(at, true, way), qPrintable(QString("back to %1").arg(at)));
    QCOMPARE(look(form), shown[size_t(at)]);
  }
  QVERIFY(!enabled(form, "BackButton"));
  QCOMPARE(form->Info().Key, std::string("Moscow"));
  // Forward from look 1 to look 4, starting with the keys, ending on fold's web page with key
  // fold.
  for (int at = 1, way = 1; at < int(shown.size()); ++at, ++way) {
    QVERIFY2(stepTo(at, false, way), qPrintable(QString("forward to %1").arg(at)));
    QCOMPARE(look(form), shown[size_t(at)]);
  }
  QCOMPARE(form->Info().Key, std::string("fold"));

  // What comes back is the card itself, not a picture of it: its lists act.
  for (int at = int(shown.size()) - 2; at >= 1; --at) QVERIFY(stepTo(at, true, 0));
  find<QToolButton>(form, "PrevSourceButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("first location"));
  find<QToolButton>(form, "NextDictionaryButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("second dict"));
  // Choosing a new dictionary after going back leaves nothing to go forward to.
  QVERIFY(!enabled(form, "ForwardButton"));
}

void TTextFormTest::everyDictionaryOnOnePage() {
  QList<bool> switched;
  // Records every on/off switch the card reports through the registry's context.
  cards->Context.AllDictionariesChanged = [&](bool on) { switched << on; };
  TTextForm* form = open("Moscow");
  const QString single = form->Browser()->Location();
  // F9 puts every dictionary on one page. The switch is reported once as true and shows in the
  // card's flags and its menu item.
  press(form, Qt::Key_F9);
  QVERIFY(settled(form));
  QCOMPARE(switched, QList<bool>({true}));
  QVERIFY(form->Info().ViewFlags & kAllDictionaries);
  QVERIFY(form->findChild<QAction*>("AllDictionariesItem")->isChecked());
  // Each dictionary's name, then its articles: every source, every location.
  QCOMPARE(page(form), QString("First\nfirst location\nsecond location\nextra\nthird\n"
                               "Second\nsecond dict"));
  QCOMPARE(form->windowTitle(), QString("Moscow"));
  QCOMPARE(items(form, "IndexCombo"), QStringList({"First", "Second"}));
  QCOMPARE(status(form), QString("Found in 2 dictionaries"));
  // Every location is on the page already, so there is no next location.
  QVERIFY(!enabled(form, "NextButton"));

  // Choosing in the lists scrolls the one page; nothing new is written or shown.
  const QString all = form->Browser()->Location();
  // Record files of the card before long is opened. Switching dictionaries on long's combined page
  // must add nothing beyond long's own file, giving files + 1.
  const size_t files = form->Info().TempFiles.size();
  // The reused card keeps the all-dictionaries flag for the new key.
  form = open("long");
  QVERIFY(form->Info().ViewFlags & kAllDictionaries);
  const QString longPage = form->Browser()->Location();
  QVERIFY(longPage != all);
  QCOMPARE(articleScroll(form)->value(), 0);
  auto* view = form->Browser()->findChild<QTextBrowser*>("ArticleView");
  // Top of Second's marker paragraph within the view, or -1 if it is not found. After choosing
  // Second it must lie in the upper half of the viewport.
  auto headingTop = [&] {
    const QTextCursor c = view->document()->find("second long");
    return c.isNull() ? -1 : view->cursorRect(c).top();
  };
  find<QToolButton>(form, "NextDictionaryButton")->click();
  QVERIFY(until([&] { return articleScroll(form)->value() > 0; }));
  QVERIFY2(headingTop() >= 0 && headingTop() < view->viewport()->height() / 2,
           qPrintable(QString::number(headingTop())));
  QCOMPARE(form->Browser()->Location(), longPage);
  QCOMPARE(form->Info().TempFiles.size(), files + 1);
  press(form, Qt::Key_Space);  // every location is shown already
  find<QComboBox>(form, "IndexCombo")->setCurrentIndex(0);
  QVERIFY(until([&] { return articleScroll(form)->value() == 0; }));
  QCOMPARE(form->Browser()->Location(), longPage);

  // Back to the other key: its page of every dictionary, its lists.
  find<QToolButton>(form, "BackButton")->click();
  // Back restores Moscow's combined page together with its own lists, Main, Extra and Third.
  QVERIFY(settledOn(form, all));
  QCOMPARE(form->windowTitle(), QString("Moscow"));
  QCOMPARE(items(form, "SourceCombo"), QStringList({"Main", "Extra", "Third"}));

  // Switched off: the chosen dictionary's record page, as ever.
  press(form, Qt::Key_F9);
  QVERIFY(settled(form));
  QCOMPARE(switched, QList<bool>({true, false}));
  QCOMPARE(page(form), QString("first location"));
  // A fresh record page is written, so its location differs from the first single page.
  QVERIFY(form->Browser()->Location() != single);
  QVERIFY(enabled(form, "NextButton"));
  QVERIFY(!form->findChild<QAction*>("AllDictionariesItem")->isChecked());

  // A new card starts as the settings say.
  form->close();
  // Asked for when the new card opens; reset right after, together with the switch callback, so
  // later tests start with a single dictionary. ref is only in First, so its combined page has one
  // heading.
  cards->Context.AllDictionaries = [] { return true; };
  TTextForm* other = open("ref");
  cards->Context.AllDictionaries = nullptr;
  cards->Context.AllDictionariesChanged = nullptr;
  QVERIFY(other->Info().ViewFlags & kAllDictionaries);
  QCOMPARE(page(other), QString("First\nsee Moscow"));
}

// The reader's keys in the article scroll it.
void TTextFormTest::keysScrollTheArticle() {
  TTextForm* form = open("long");
  QScrollBar* bar = articleScroll(form);
  auto* view = form->Browser()->findChild<QTextBrowser*>("ArticleView");
  form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form));
  view->setFocus();
  // The page must be taller than one page step, or PageDown could not move half a page.
  QVERIFY(bar->maximum() > bar->pageStep());
  // Each key comes with a check on the bar value before and after: pages move at least half a page
  // step, arrows any amount, End and Home reach the ends. The order matters, since each key starts
  // where the last one stopped.
  const struct {
    Qt::Key key;
    std::function<bool(int before, int after)> ok;
  } keys[] = {
      {Qt::Key_PageDown, [&](int b, int a) { return a >= b + bar->pageStep() / 2; }},
      {Qt::Key_Down, [](int b, int a) { return a > b; }},
      {Qt::Key_Up, [](int b, int a) { return a < b; }},
      {Qt::Key_End, [&](int, int a) { return a == bar->maximum(); }},
      {Qt::Key_PageUp, [&](int b, int a) { return a <= b - bar->pageStep() / 2; }},
      {Qt::Key_Home, [](int, int a) { return a == 0; }},
  };
  for (const auto& k : keys) {
    const int before = bar->value();
    QTest::keyClick(view, k.key);
    QVERIFY2(k.ok(before, bar->value()),
             qPrintable(QString("key %1: %2 -> %3").arg(k.key).arg(before).arg(bar->value())));
  }
}

// Without a main window to ask, the card shows the word's articles itself.
void TTextFormTest::doubleClickLooksUpTheWord() {
  TTextForm* form = open("ref");
  auto* view = form->Browser()->findChild<QTextBrowser*>("ArticleView");
  const QTextCursor word = view->document()->find("Moscow");
  QVERIFY(!word.isNull());
  // Two characters into the word, so the double-click lands inside it rather than on its edge.
  QTextCursor inside(view->document());
  inside.setPosition(word.selectionStart() + 2);
  const QPoint at = view->cursorRect(inside).center();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QVERIFY(until([&] { return form->windowTitle() == "Moscow"; }, 10000));
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("first location"));
}

void TTextFormTest::permanentCardsAndReuse() {
  TTextForm* a = open("fold");
  // A card that is not permanent is reused for the next key.
  QCOMPARE(open("ref"), a);
  find<QToolButton>(a, "PermanentButton")->click();
  QVERIFY(a->Info().Permanent);
  QVERIFY(a->findChild<QAction*>("PermanentItem")->isChecked());
  // The pinned card is the front entry of the registry's window list.
  QCOMPARE(cards->Windows.windows.front()->form.get(), static_cast<TCardView*>(a));
  // With the only card pinned, a new key needs a second card.
  TTextForm* b = open("Moscow");
  QVERIFY(b != a);
  QCOMPARE(cards->count(), 2);
  // A key shown by a card goes back to that card: ref is still on a. fold is no longer on a, so it
  // goes to the reusable b.
  QCOMPARE(open("ref"), a);  // still showing ref
  QCOMPARE(open("fold"), b);
  // The menu item and the button toggle the same state.
  a->findChild<QAction*>("PermanentItem")->trigger();
  QVERIFY(!a->Info().Permanent);
  QVERIFY(!find<QToolButton>(a, "PermanentButton")->isChecked());
  // A closed card is never reused.
  b->close();
  QVERIFY(b->Info().Closed);
  // With b closed and a no longer pinned, Moscow reuses a, and the closed card is no longer
  // counted.
  QCOMPARE(open("Moscow"), a);
  QCOMPARE(cards->count(), 1);
}

void TTextFormTest::viewKeysWithAndWithoutMenuBar() {
  TScriptedFileDialogs answers;
  TFileDialogsScope scope(&answers);
  TTextForm* form = open("Moscow");
  auto* sourcePanel = form->findChild<QWidget*>("SourcePanel");
  // The card starts with cleanup's default flags, 11, and the source panel hidden; F7 shows it and
  // the flags read 15.
  QCOMPARE(form->Info().ViewFlags, 11);
  QVERIFY(!sourcePanel->isVisible());
  press(form, Qt::Key_F7);
  QVERIFY(sourcePanel->isVisible());
  QCOMPARE(form->Info().ViewFlags, 15);
  // F8 hides the menu bar.
  press(form, Qt::Key_F8);
  QVERIFY(!form->menuBar()->isVisible());
  press(form, Qt::Key_F7);
  QVERIFY(!sourcePanel->isVisible());
  // F5 hides the tool panel as well, leaving flags 2.
  press(form, Qt::Key_F5);
  QVERIFY(!form->findChild<QWidget*>("ToolPanel")->isVisible());
  QCOMPARE(form->Info().ViewFlags, 2);
  // Without the menu bar its other shortcuts do nothing.
  press(form, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(answers.requests.size(), size_t(0));
  // F8 and F5 bring back the menu bar and the tool panel; then Ctrl+S asks for a file once, and
  // the flags are 11 again.
  press(form, Qt::Key_F8);
  press(form, Qt::Key_F5);
  press(form, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(answers.requests.size(), size_t(1));
  QCOMPARE(form->Info().ViewFlags, 11);
  // The next new card starts with the panels of the card used last.
  press(form, Qt::Key_F6);
  // Marks this card as the one used last, so that a new card copies its flags.
  cards->Windows.TouchCard(form->Info().Id);
  // Opening as permanent reuses and pins this same card, so the next key needs a new card, which
  // starts with 9 after F6.
  TTextForm* other = open("fold", true);
  QVERIFY(other == form);  // reused, keeps its flags
  QCOMPARE(open("ref")->Info().ViewFlags, 9);
  // Escape closes the card.
  press(form, Qt::Key_Escape);
  QVERIFY(form->Info().Closed);
}

void TTextFormTest::tempFilesGoWithTheCard() {
  TTextForm* form = open("Moscow");
  // One record file per shown article: Moscow in First and Second makes 2, fold in the same card
  // 3, and Moscow in a second card 4.
  find<QToolButton>(form, "NextDictionaryButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(tempFiles().size(), 2);
  TTextForm* other = open("fold", true);
  QVERIFY(other == form);
  QCOMPARE(tempFiles().size(), 3);
  open("Moscow");  // a second card
  QCOMPARE(tempFiles().size(), 4);
  // Closing the first card removes its three files and leaves the other card's one.
  form->close();
  QCOMPARE(tempFiles().size(), 1);
  cards->Windows.windows.clear();  // as when Lexaro ends
  QCOMPARE(tempFiles(), QStringList());
}

void TTextFormTest::noRecordFileSaysWhy() {
  // The temporary folder is gone: the card says so instead of showing a blank page.
  const std::string saved = cards->Context.TempDir;
  // Only this one ShowKey sees the missing folder; the old value is restored straight after.
  cards->Context.TempDir = dir.filePath("gone").toStdString() + "/";
  TTextForm* form = cards->ShowKey("Moscow", dicts.Read("Moscow"));
  cards->Context.TempDir = saved;
  // Instead of a record file the card loads a data: page, whose text names the missing folder.
  QVERIFY(until([&] {
    return form->Browser()->ReadyState() == TBrowser::TReadyState::Complete &&
           form->Browser()->Location().startsWith("data:");
  }));
  const QString text = page(form);
  QVERIFY2(text.contains("cannot be shown") && text.contains(dir.filePath("gone")),
           qPrintable(text));
  QVERIFY(form->Info().TempFiles.empty());
  QCOMPARE(status(form), QString("Found in 2 dictionaries"));
}

// F2 and the button play the article's recorded sound; without one the key is spoken in
// the dictionary's language (guessed from its letters when the dictionary names none);
// with speech off only recorded sounds play, and the button says why it cannot.
void TTextFormTest::pronounceSoundOrSpeech() {
  QList<QPair<QByteArray, QString>> played;
  // Every played sound is appended here with its bytes and name; the output is reset at the end.
  TSoundPlayer::setOutput([&](const QByteArray& bytes, const QString& name) {
    played.append({bytes, name});
  });
  bool speech = true;
  cards->Context.Speech = [&] { return speech; };
  auto pronounceButton = [&](TTextForm* form) {
    return find<QToolButton>(form, "PronounceButton");
  };

  // bell has a recorded sound, so F2 and the button each play the file's bytes under its own name.
  TTextForm* form = open("bell");
  QVERIFY(pronounceButton(form)->isEnabled());
  press(form, Qt::Key_F2);
  QVERIFY(until([&] { return played.size() == 1; }));
  QCOMPARE(played[0].first, QByteArray("RIFF-recorded-bell"));
  QCOMPARE(played[0].second, QString("bell.wav"));
  pronounceButton(form)->click();
  QVERIFY(until([&] { return played.size() == 2; }));
  QCOMPARE(played[1].first, QByteArray("RIFF-recorded-bell"));

  // German names "de" for its keys. Sounds names no language, so the voice for its key comes from
  // the key's letters, expected as "ru". Speech arrives as speech.wav, and spokenLanguage reads
  // the voice from it.
  const struct {
    const char* key;
    const char* voice;
  } spokenKeys[] = {{"Haus", "de"}, {"\xD0\xB4\xD0\xBE\xD0\xBC", "ru"}};
  for (const auto& k : spokenKeys) {
    played.clear();
    form = open(QString::fromUtf8(k.key));
    press(form, Qt::Key_F2);
    QVERIFY2(until([&] { return played.size() == 1; }), k.key);
    QCOMPARE(played[0].second, QString("speech.wav"));
    QCOMPARE(spokenLanguage(played[0].first), QByteArray(k.voice));
  }

  // With speech off and no recorded sound, the button is disabled and its tooltip gives the
  // reason; F2 puts the same text in the status line.
  speech = false;
  played.clear();
  form = open("Haus");
  QVERIFY(!pronounceButton(form)->isEnabled());
  const QString why = "No recorded sound here, and speaking words is off in the options";
  QCOMPARE(pronounceButton(form)->toolTip(), why);
  press(form, Qt::Key_F2);
  QCOMPARE(status(form), why);
  // A recorded sound needs no speech.
  form = open("bell");
  QVERIFY(pronounceButton(form)->isEnabled());
  press(form, Qt::Key_F2);
  QVERIFY(until([&] { return played.size() == 1; }));
  QCOMPARE(played[0].first, QByteArray("RIFF-recorded-bell"));
  // Exactly one play: the recording is not also spoken.
  QCOMPARE(played.size(), 1);

  cards->Context.Speech = nullptr;
  TSoundPlayer::setOutput({});
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);  // as the program makes it, ready for the web engine
  TTextFormTest test;
  // qExec runs initTestCase, then each test slot followed by cleanup, then cleanupTestCase.
  return QTest::qExec(&test, argc, argv);
}
#include "textform_test.moc"

// A dictionary compiled with its media files shows its picture and plays its sound
// from the resource file beside its index; the folder holds neither file.
void TTextFormTest::picturesAndSoundsFromTheResourceFile() {
  const QString media = dir.filePath("media") + "/";
  // idxc compiles cat.dsl together with the files in cat.dsl.files. The source folder is then
  // removed, so the picture and sound can come only from cat.res.
  QVERIFY(QDir().mkpath(media + "src/cat.dsl.files/img"));
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(QColor(0, 128, 255));
  QVERIFY(picture.save(media + "src/cat.dsl.files/img/cat.png"));
  QFile wav(media + "src/cat.dsl.files/meow.wav");
  QVERIFY(wav.open(QIODevice::WriteOnly));
  wav.write("RIFF-meow");
  wav.close();
  QFile dsl(media + "src/cat.dsl");
  QVERIFY(dsl.open(QIODevice::WriteOnly));
  // kitten's article refers to the picture and the sound with [s] tags.
  dsl.write("#NAME \"Media\"\n\nkitten\n\ta cat [s]img/cat.png[/s] [s]meow.wav[/s]\n");
  dsl.close();
  QProcess idxc;
  idxc.start(QString(LEXARO_BIN_DIR) + "/idxc",
             {"-q", media + "src/cat.dsl", "-o", media + "cat.idx"});
  QVERIFY(idxc.waitForFinished(60000));
  QCOMPARE(idxc.exitCode(), 0);
  QVERIFY(QFile::exists(media + "cat.res"));
  QVERIFY(QDir(media + "src").removeRecursively());
  QVERIFY(dicts.OpenDict((media + "cat.idx").toUtf8().constData(), 1) > 0);

  QList<QPair<QByteArray, QString>> played;
  TSoundPlayer::setOutput([&](const QByteArray& bytes, const QString& name) {
    played.append({bytes, name});
  });
  TTextForm* form = open("kitten");
  const TPageText shown = read(form);
  QVERIFY2(shown.Text.contains("a cat"), qPrintable(shown.Text));
  QCOMPARE(shown.Links, QStringList({"sound://meow.wav"}));
  auto* view = form->findChild<QTextBrowser*>("ArticleView");
  QVERIFY(view);
  // The view's document resolves img/cat.png to the 3×2 image, checked by its size and by one
  // pixel's color.
  const QImage image =
      view->document()->resource(QTextDocument::ImageResource, QUrl("img/cat.png")).value<QImage>();
  QCOMPARE(image.size(), QSize(3, 2));
  QCOMPARE(image.pixelColor(1, 1), QColor(0, 128, 255));

  view->setFocus();
  QTest::keyClick(view, Qt::Key_Tab);
  QTest::keyClick(view, Qt::Key_Return);
  QVERIFY(until([&] { return !played.isEmpty(); }, 5000));
  QCOMPARE(played.size(), 1);
  QCOMPARE(played.at(0).first, QByteArray("RIFF-meow"));
  QCOMPARE(played.at(0).second, QString("meow.wav"));
  TSoundPlayer::setOutput({});
}
