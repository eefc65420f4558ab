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
#include "lexaro/cardregistry.h"

namespace {

// Waits in a real event loop: the browser engine answers through many posted events,
// which a sleeping wait would hold back.
bool until(const std::function<bool()>& done, int timeout = 15000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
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
  int n = 0;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toLongLong() == getpid()) ++n;
  }
  return n;
}

QByteArray slurp(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class TTextFormTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir;
  QString programDir, tempDir;
  TOpenedDicts dicts;
  std::unique_ptr<TCardRegistry> cards;
  TLocalHttp web;

  template <typename T>
  T* find(TTextForm* form, const char* name) {
    T* w = form->findChild<T*>(name);
    if (!w) qFatal("no control %s", name);
    return w;
  }
  bool enabled(TTextForm* form, const char* name) {
    return find<QToolButton>(form, name)->isEnabled();
  }
  QString status(TTextForm* form) { return find<QLabel>(form, "StatusLabel")->text(); }
  QStringList items(TTextForm* form, const char* combo) {
    QStringList out;
    auto* c = find<QComboBox>(form, combo);
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // Waits until the card shows its newest record file, fully loaded.
  bool settled(TTextForm* form) {
    return until(
        [&] {
          TBrowser* b = form->Browser();
          return b->ReadyState() == TBrowser::TReadyState::Complete &&
                 !form->Info().TempFiles.empty() &&
                 b->LocationFile() == QString::fromStdString(form->Info().TempFiles.back());
        },
        15000);
  }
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
    form->Browser()->ReadPage([&](const TPageText& p) {
      out = p;
      done = true;
    });
    if (!until([&] { return done; }, 10000)) out.Text = "<no answer>";
    return out;
  }
  QString page(TTextForm* form) { return read(form).Text.trimmed(); }
  TTextForm* open(const QString& key, bool permanent = false) {
    TResult* result = dicts.Read(key.toUtf8().constData());
    if (!result) qFatal("no articles for %s", qPrintable(key));
    TTextForm* form = cards->ShowKey(key, result, std::nullopt, permanent);
    if (!settled(form)) qWarning("card for %s did not settle", qPrintable(key));
    return form;
  }
  // A key pressed in the card as the user would: the card is the active window.
  void press(TTextForm* form, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form)) qWarning("card not active");
    QTest::keyClick(form, Qt::Key(key), mods);
  }
  QStringList tempFiles() { return QDir(tempDir).entryList(QStringList() << "vlr*", QDir::Files); }

 private slots:
  void initTestCase();
  void cleanup() { cards->Windows.windows.clear(); }
  void cleanupTestCase() { cards.reset(); }

  void dictionariesAndStatusLine();
  void sourcesAndLocations();
  void recordFileBytes();
  void wikipediaAddressAndStop();
  void saveCardAndAllCards();
  void crossReferenceAndBack();
  void doubleClickLooksUpTheWord();
  void permanentCardsAndReuse();
  void viewKeysWithAndWithoutMenuBar();
  void tempFilesGoWithTheCard();
  void noRecordFileSaysWhy();
  void picturesAndSoundsFromTheResourceFile();
};

void TTextFormTest::initTestCase() {
  QVERIFY(dir.isValid());
  programDir = dir.filePath("bin") + "/";
  tempDir = dir.filePath("tmp") + "/";
  QVERIFY(QDir().mkpath(programDir) && QDir().mkpath(tempDir));
  QFile css(programDir + "record.css");
  QVERIFY(css.open(QIODevice::WriteOnly));
  css.write("body { margin: 1em; }\n");
  css.close();

  testdicts::Dict first;
  first.name = "First";
  first.sources = {"Main", "Extra", "Third"};
  first.records = {{"Moscow", "<p>first location</p>", 0},
                   {"Moscow", "<p>second location</p>", 0},
                   {"Moscow", "<p>extra</p>", 1},
                   {"Moscow", "<p>third</p>", 2},
                   {"fold", "a\nb\n", 0},
                   {"ref", "<p>see <a id=r href=\"vlref:Moscow\">Moscow</a></p>", 0},
                   {"a<b&", "<i>x</i>", 0},
                   {"\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0 #1", "<p>tree</p>", 0}};
  testdicts::Dict second;
  second.name = "Second";
  second.sources = {"Zero"};
  second.records = {{"Moscow", "<p>second dict</p>", 0}};
  const std::filesystem::path base = dir.path().toStdString();
  testdicts::write(base / "first.idx", first);
  testdicts::write(base / "second.idx", second);
  QCOMPARE(dicts.Open("Reader.dll", "Keyscan.dll"), 1);
  dicts.OpenDict((base / "first.idx").c_str(), 1);
  dicts.OpenDict((base / "second.idx").c_str(), 1);

  cards = std::make_unique<TCardRegistry>(dicts, programDir.toStdString());
  cards->Context.TempDir = tempDir.toStdString();
  cards->Context.WikipediaURL = [this] { return (web.base() + "wiki/").toStdString(); };
  TBrowser::setExternalOpener([](const QUrl&) {});
}

void TTextFormTest::dictionariesAndStatusLine() {
  TTextForm* form = open("Moscow");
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
  QVERIFY(enabled(form, "NextButton"));
  QVERIFY(!enabled(form, "FirstButton"));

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

  find<QComboBox>(form, "SourceCombo")->setCurrentIndex(2);
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("third"));
  QVERIFY(!enabled(form, "NextSourceButton"));
  QVERIFY(enabled(form, "PrevSourceButton"));
  QVERIFY(!enabled(form, "NextButton"));
  find<QToolButton>(form, "PrevSourceButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(page(form), QString("extra"));
}

void TTextFormTest::recordFileBytes() {
  const QByteArray head = "<html><head><title>";
  const QByteArray link = "</title>\n<link type=\"text/css\" rel=\"stylesheet\" href=\"" +
                          programDir.toUtf8() + "record.css\"/>\n</head><body>\n";
  TTextForm* form = open("fold");
  // Line feeds folded in place, the last one kept.
  QCOMPARE(slurp(QString::fromStdString(form->Info().TempFiles.back())),
           head + "fold" + link + "a b\n\n</body></html>");
  QCOMPARE(page(form), QString("a b"));
  form = open("a<b&");
  QCOMPARE(slurp(QString::fromStdString(form->Info().TempFiles.back())),
           head + "a&lt;b&amp;" + link + "<i>x</i>\n</body></html>");
  QCOMPARE(read(form).Title, QString("a<b&"));
  const QString name = QFileInfo(QString::fromStdString(form->Info().TempFiles.back())).fileName();
  QVERIFY2(name.startsWith("vlr") && name.endsWith(".tmp"), qPrintable(name));
}

void TTextFormTest::wikipediaAddressAndStop() {
  TTextForm* form = open(QString::fromUtf8("ёлка #1"));
  auto* wiki = find<QToolButton>(form, "WikiButton");
  web.paths.clear();
  wiki->click();
  const QString address = web.base() + "wiki/%D1%91%D0%BB%D0%BA%D0%B0%20%231";
  QVERIFY(settledOn(form, address));
  QCOMPARE(web.paths, QStringList({"/wiki/%D1%91%D0%BB%D0%BA%D0%B0%20%231"}));
  QCOMPARE(QUrl(status(form)), QUrl(address));

  form = open("Moscow");
  QCOMPARE(status(form), QString("Found in 2 dictionaries"));
  web.hold = true;
  wiki->click();
  QVERIFY(until([&] { return web.paths.contains("/wiki/moscow"); }, 15000));
  QCOMPARE(form->Browser()->ReadyState(), TBrowser::TReadyState::Loading);
  wiki->click();  // stops
  QCOMPARE(form->Browser()->ReadyState(), TBrowser::TReadyState::Complete);
  QCOMPARE(wiki->icon().cacheKey(), form->WikiImages[0].cacheKey());
  web.hold = false;
}

void TTextFormTest::saveCardAndAllCards() {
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
  QCOMPARE(slurp(out + "/card.html"), slurp(QString::fromStdString(form->Info().TempFiles.back())));

  answers.saveAnswers = {out + "/all.html"};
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
  QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
}

void TTextFormTest::crossReferenceAndBack() {
  TTextForm* form = open("ref");
  const QString before = QString::fromStdString(form->Info().TempFiles.back());
  QCOMPARE(find<QComboBox>(form, "IndexCombo")->count(), 1);
  QCOMPARE(read(form).Links, QStringList("vlref:Moscow"));
  // The link followed from the keyboard.
  auto* view = form->Browser()->findChild<QTextBrowser*>("ArticleView");
  form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Tab);
  QTest::keyClick(view, Qt::Key_Return);
  QVERIFY(until([&] { return form->windowTitle() == "Moscow"; }, 10000));
  QVERIFY(settled(form));
  QCOMPARE(form->Info().Key, std::string("Moscow"));
  QCOMPARE(items(form, "IndexCombo"), QStringList({"First", "Second"}));
  QCOMPARE(page(form), QString("first location"));
  QVERIFY(enabled(form, "BackButton"));
  find<QToolButton>(form, "BackButton")->click();
  QVERIFY(settledOn(form, QUrl::fromLocalFile(before).toString()));
  QCOMPARE(page(form), QString("see Moscow"));
  // The keys and the mouse's buttons of a browser go the same way.
  press(form, Qt::Key_Right, Qt::AltModifier);
  QVERIFY(until([&] { return page(form) == "first location"; }));
  QTest::mouseClick(view->viewport(), Qt::BackButton);
  QVERIFY(until([&] { return page(form) == "see Moscow"; }));
  // The next key goes to this card, which now counts as showing Moscow.
  QCOMPARE(open("Moscow"), form);
}

// Without a main window to ask, the card shows the word's articles itself.
void TTextFormTest::doubleClickLooksUpTheWord() {
  TTextForm* form = open("ref");
  auto* view = form->Browser()->findChild<QTextBrowser*>("ArticleView");
  const QTextCursor word = view->document()->find("Moscow");
  QVERIFY(!word.isNull());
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
  QCOMPARE(open("ref"), a);
  find<QToolButton>(a, "PermanentButton")->click();
  QVERIFY(a->Info().Permanent);
  QVERIFY(a->findChild<QAction*>("PermanentItem")->isChecked());
  QCOMPARE(cards->Windows.windows.front()->form.get(), static_cast<TCardView*>(a));
  TTextForm* b = open("Moscow");
  QVERIFY(b != a);
  QCOMPARE(cards->count(), 2);
  QCOMPARE(open("ref"), a);  // still showing ref
  QCOMPARE(open("fold"), b);
  a->findChild<QAction*>("PermanentItem")->trigger();
  QVERIFY(!a->Info().Permanent);
  QVERIFY(!find<QToolButton>(a, "PermanentButton")->isChecked());
  // A closed card is never reused.
  b->close();
  QVERIFY(b->Info().Closed);
  QCOMPARE(open("Moscow"), a);
  QCOMPARE(cards->count(), 1);
}

void TTextFormTest::viewKeysWithAndWithoutMenuBar() {
  TScriptedFileDialogs answers;
  TFileDialogsScope scope(&answers);
  TTextForm* form = open("Moscow");
  auto* sourcePanel = form->findChild<QWidget*>("SourcePanel");
  QCOMPARE(form->Info().ViewFlags, 11);
  QVERIFY(!sourcePanel->isVisible());
  press(form, Qt::Key_F7);
  QVERIFY(sourcePanel->isVisible());
  QCOMPARE(form->Info().ViewFlags, 15);
  press(form, Qt::Key_F8);
  QVERIFY(!form->menuBar()->isVisible());
  press(form, Qt::Key_F7);
  QVERIFY(!sourcePanel->isVisible());
  press(form, Qt::Key_F5);
  QVERIFY(!form->findChild<QWidget*>("ToolPanel")->isVisible());
  QCOMPARE(form->Info().ViewFlags, 2);
  // Without the menu bar its other shortcuts do nothing.
  press(form, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(answers.requests.size(), size_t(0));
  press(form, Qt::Key_F8);
  press(form, Qt::Key_F5);
  press(form, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(answers.requests.size(), size_t(1));
  QCOMPARE(form->Info().ViewFlags, 11);
  // The next new card starts with the panels of the card used last.
  press(form, Qt::Key_F6);
  cards->Windows.TouchCard(form->Info().Id);
  TTextForm* other = open("fold", true);
  QVERIFY(other == form);  // reused, keeps its flags
  QCOMPARE(open("ref")->Info().ViewFlags, 9);
  press(form, Qt::Key_Escape);
  QVERIFY(form->Info().Closed);
}

void TTextFormTest::tempFilesGoWithTheCard() {
  TTextForm* form = open("Moscow");
  find<QToolButton>(form, "NextDictionaryButton")->click();
  QVERIFY(settled(form));
  QCOMPARE(tempFiles().size(), 2);
  TTextForm* other = open("fold", true);
  QVERIFY(other == form);
  QCOMPARE(tempFiles().size(), 3);
  open("Moscow");  // a second card
  QCOMPARE(tempFiles().size(), 4);
  form->close();
  QCOMPARE(tempFiles().size(), 1);
  cards->Windows.windows.clear();  // as when Lexaro ends
  QCOMPARE(tempFiles(), QStringList());
}

void TTextFormTest::noRecordFileSaysWhy() {
  // The temporary folder is gone: the card says so instead of showing a blank page.
  const std::string saved = cards->Context.TempDir;
  cards->Context.TempDir = dir.filePath("gone").toStdString() + "/";
  TTextForm* form = cards->ShowKey("Moscow", dicts.Read("Moscow"));
  cards->Context.TempDir = saved;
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

int main(int argc, char** argv) {
  TApplication app(argc, argv);  // as the program makes it, ready for the web engine
  TTextFormTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "textform_test.moc"

// A dictionary compiled with its media files shows its picture and plays its sound
// from the resource file beside its index; the folder holds neither file.
void TTextFormTest::picturesAndSoundsFromTheResourceFile() {
  const QString media = dir.filePath("media") + "/";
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
