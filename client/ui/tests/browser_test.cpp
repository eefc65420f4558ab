// The browser seam under a real X server: articles in our own view, web pages in the
// engine of the plug-in library. Pages are read through ReadPage, never through pixels.
#include "client/ui/browser.h"

#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtEndian>

#include "client/recordpage.h"
#include "client/resources.h"
#include "client/ui/application.h"
#include "client/ui/browser_native.h"
#include "client/ui/soundplayer.h"
#include "localhttp.h"

namespace {

// Asks the browser for its page text and spins the event loop until the callback has run, for at
// most ten seconds.
TPageText readPage(TBrowser* b) {
  TPageText out;
  bool done = false;
  b->ReadPage([&](const TPageText& p) {
    out = p;
    done = true;
  });
  // On a timeout the text becomes a marker string, so a later comparison fails with a readable
  // value instead of an empty one.
  if (!QTest::qWaitFor([&] { return done; }, 10000)) out.Text = "<no answer>";
  return out;
}

// Processes this one started (the engine's helpers).
int childProcesses() {
  int n = 0;
  // Every folder under /proc is tried; entries without a readable stat file are not processes and
  // are skipped.
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // The command name in stat is in parentheses and may hold spaces, so fields are split only
    // after the last ')' plus the space after it; then field 0 is the state and field 1 the parent
    // pid.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toLongLong() == getpid()) ++n;
  }
  return n;
}

// True once the web engine's core library appears among this process's mapped files.
bool engineMapped() {
  QFile maps("/proc/self/maps");
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

}  // namespace

// One browser window is shared by every test function; it is made in initTestCase, and files for
// the pages are written to a temporary folder.
class TBrowserTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir;
  TBrowser* browser = nullptr;
  // The URLs the browser hands to the external opener, cleared before each test.
  QList<QUrl> opened;

  // Writes a file under the temporary folder, making its parent folders first; a failed write
  // stops the run, as every later check depends on it.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
  }
  // Wraps body into a full page with the title "t" and a link to the record style sheet by its
  // absolute path.
  QString record(const QString& name, const QByteArray& body) {
    return write(name,
                 "<html><head><title>t</title>\n<link type=\"text/css\" rel=\"stylesheet\" "
                 "href=\"" +
                     dir.filePath("bin/record.css").toUtf8() + "\"/>\n</head><body>\n" + body +
                     "\n</body></html>");
  }
  // The spy is set up before Navigate so that a completion signal sent during the call is not
  // missed; the result is the success flag of the last completion.
  bool load(const QString& target) {
    QSignalSpy done(browser, &TBrowser::downloadComplete);
    browser->Navigate(target);
    if (!done.wait(15000)) return false;
    return done.last().at(0).toBool();
  }
  // The native article view, found by its object name.
  QTextBrowser* view() { return browser->findChild<QTextBrowser*>("ArticleView"); }
  void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, Qt::Key(key), mods);
  }

 private slots:
  // The opener is set before the browser is made; the window must be shown and active so the
  // simulated keys reach it.
  void initTestCase() {
    QVERIFY(dir.isValid());
    write("bin/record.css", "body { margin: 1em; }");
    write("bin/article.css", "p { margin: 0; }");
    TBrowser::setExternalOpener([this](const QUrl& url) { opened << url; });
    browser = TBrowser::create();
    browser->resize(400, 300);
    browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser));
    browser->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(browser));
  }
  // The browser is deleted before the opener is cleared.
  void cleanupTestCase() {
    delete browser;
    TBrowser::setExternalOpener({});
  }
  // Each test starts with UTF-8 records and the native engine, so a row that switched to the web
  // engine does not carry over.
  void init() {
    opened.clear();
    TBrowser::setRecordCodePage("UTF-8");
    TBrowser::setArticleEngine(TBrowser::TArticleEngine::Native);
  }

  // Articles are drawn in this process: no engine process, the engine not even mapped.
  void articlesStartNoEngine() {
    // A new browser has no location and no history.
    QCOMPARE(browser->Location(), QString());
    QVERIFY(!browser->CanGoBack());
    QVERIFY(load(record("vlrfirst.tmp", "<p>first</p>")));
    QCOMPARE(readPage(browser).Text.trimmed(), QString("first"));
    // The short wait gives any helper process time to appear before the count.
    QTest::qWait(100);
    // QtTest runs the slots in declaration order; this check holds only while no earlier test has
    // loaded a web page, and the next test's web row does.
    QCOMPARE(childProcesses(), 0);
    QVERIFY(!engineMapped());
  }

  // The file keeps its bytes; the page reads them in the declared code page, and the
  // location still names the file. Both engines.
  void recordFileInDeclaredCodePage_data() {
    QTest::addColumn<bool>("web");
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    const QString word = QString::fromUtf8("привет ёж");
    // The same text as raw bytes in windows-1251; the page shows the word only when it is decoded
    // in the declared code page.
    const QByteArray cp1251("\xEF\xF0\xE8\xE2\xE5\xF2 \xB8\xE6");
    QTest::newRow("native utf-8") << false << QByteArray("UTF-8") << word.toUtf8();
    QTest::newRow("native windows-1251") << false << QByteArray("windows-1251") << cp1251;
    QTest::newRow("web windows-1251") << true << QByteArray("windows-1251") << cp1251;
  }
  void recordFileInDeclaredCodePage() {
    QFETCH(bool, web);
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, bytes);
    TBrowser::setRecordCodePage(codePage);
    if (web) TBrowser::setArticleEngine(TBrowser::TArticleEngine::Web);
    // The file name carries the code page and the engine flag, so every row writes its own file.
    const QString path = record(QString("vlr%1%2.tmp").arg(QString(codePage)).arg(web),
                                "<p>" + bytes + "</p><a href=\"vlref:x\">x</a>");
    QVERIFY(load(path));
    const TPageText page = readPage(browser);
    QVERIFY2(page.Text.contains(QString::fromUtf8("привет ёж")), qPrintable(page.Text));
    QCOMPARE(page.Title, QString("t"));
    QCOMPARE(page.Links, QStringList("vlref:x"));
    // Both engines report the record's own file as the location, not a copy.
    QCOMPARE(browser->Location(), QUrl::fromLocalFile(path).toString());
    QCOMPARE(browser->LocationFile(), path);
    QCOMPARE(browser->ReadyState(), TBrowser::TReadyState::Complete);
  }

  // No script runs and nothing remote is asked for; local files come only from the
  // allowed folders, and a refresh to a file leads nowhere.
  void recordPageStaysLocal() {
    // A local HTTP server that records every path asked of it.
    TLocalHttp web;
    QImage pic(7, 5, QImage::Format_RGB32);
    pic.fill(Qt::red);
    // Saving fails while the dict folder does not exist; then the folder is made and the save
    // repeated.
    QVERIFY(pic.save(dir.filePath("dict/pic.png")) ||
            (QDir().mkpath(dir.filePath("dict")) && pic.save(dir.filePath("dict/pic.png"))));
    QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
    QVERIFY(pic.save(dir.filePath("elsewhere/secret.png")));
    write("elsewhere/secret.html", "<p>SECRET</p>");
    // Only the dict folder is allowed, so the files under "elsewhere" must stay unread.
    browser->AllowFolders({dir.filePath("dict")});
    const QByteArray remote = web.base().toUtf8();
    // One page holds a refresh to a file outside, a remote style sheet, image and frame, a
    // relative image, a file image outside, and a script that would change the title.
    const QString path = record(
        "vlrlocal.tmp", "<meta http-equiv=refresh content=\"0;url=file://" +
                            dir.filePath("elsewhere/secret.html").toUtf8() +
                            "\"><link rel=stylesheet href=\"" + remote +
                            "sheet.css\"><p id=p>x</p><img src=\"" + remote +
                            "pixel.png\"><img src=\"pic.png\"><img src=\"file://" +
                            dir.filePath("elsewhere/secret.png").toUtf8() + "\"><iframe src=\"" +
                            remote + "frame\"></iframe><script>document.title='ran';</script>");
    QVERIFY(load(path));
    // A pause so any request the page might still send would reach the server before the check.
    QTest::qWait(300);
    // The server got no request at all.
    QCOMPARE(web.paths, QStringList());
    const TPageText page = readPage(browser);
    QVERIFY2(!page.Text.contains("ran") && !page.Text.contains("SECRET"), qPrintable(page.Text));
    // The refresh did not move the browser away from the record.
    QCOMPARE(browser->LocationFile(), path);
    QTextDocument* doc = view()->document();
    // The relative "pic.png" is not beside the record but in the allowed dict folder, and is found
    // there at its full 7 by 5 size.
    QCOMPARE(doc->resource(QTextDocument::ImageResource, QUrl("pic.png")).value<QImage>().size(),
             QSize(7, 5));
    const QUrl secret = QUrl::fromLocalFile(dir.filePath("elsewhere/secret.png"));
    // The image outside the allowed folders yields no picture or at most a one-pixel placeholder.
    QVERIFY(doc->resource(QTextDocument::ImageResource, secret).value<QImage>().width() <= 1);
    // Allowing nothing again keeps later tests from depending on this folder.
    browser->AllowFolders({});
  }

  // A cross-reference goes to the owner, a web link to the user's browser (from the
  // keyboard, as a reader without a mouse follows them); the page stays.
  void linksOnRecordPages() {
    // The reference's key is percent-encoded: a space, an ampersand, a less-than sign and two
    // UTF-8 bytes.
    const QString path = record("vlr2.tmp",
                                "<a href=\"vlref:see%20%26%3C%D1%91\">see</a> "
                                "<a href=\"https://example.org/a?b=c\">web</a>");
    QVERIFY(load(path));
    QSignalSpy refs(browser, &TBrowser::referenceClicked);
    view()->setFocus();
    // Tab moves focus to the first link and Return follows it, as from the keyboard.
    press(view(), Qt::Key_Tab);
    press(view(), Qt::Key_Return);
    QTRY_COMPARE(refs.count(), 1);
    // The owner gets the key with its escapes decoded as UTF-8.
    QCOMPARE(refs.at(0).at(0).toString(), QString::fromUtf8("see &<\xD1\x91"));
    // The page is loaded again so tabbing starts from the top; two Tabs reach the web link.
    QVERIFY(load(path));
    view()->setFocus();
    press(view(), Qt::Key_Tab);
    press(view(), Qt::Key_Tab);
    press(view(), Qt::Key_Return);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0), QUrl("https://example.org/a?b=c"));
    // Opening the web link outside leaves the record page in place.
    QCOMPARE(browser->LocationFile(), path);
  }

  // A sound link plays the file it names from the allowed folders, on a click or when
  // asked; nothing outside them is read.
  void soundLinks() {
    // The files hold only short markers; the test output replaces the device, so nothing has to be
    // a real sound.
    write("dict/snd/Cat.wav", "RIFF-cat");
    write("dict/dog.mp3", "ID3-dog");
    write("elsewhere/secret.wav", "RIFF-secret");
    browser->AllowFolders({dir.filePath("dict")});
    QList<QPair<QByteArray, QString>> played;
    // Every sound Play is given is captured here instead of reaching the audio device.
    TSoundPlayer::setOutput([&](const QByteArray& bytes, const QString& name) {
      played.append({bytes, name});
    });
    // The sound link's path is relative to the allowed folder.
    QVERIFY(load(record("vlrsound.tmp", "<a href=\"sound://snd/Cat.wav\">cat</a>")));
    view()->setFocus();
    press(view(), Qt::Key_Tab);
    press(view(), Qt::Key_Return);
    QTRY_COMPARE(played.size(), 1);
    QCOMPARE(played.at(0).first, QByteArray("RIFF-cat"));
    QCOMPARE(browser->LocationFile(), dir.filePath("vlrsound.tmp"));

    const QString secret = QUrl::fromLocalFile(dir.filePath("elsewhere/secret.wav")).toString();
    const struct {
      QString url;
      QByteArray bytes;  // empty: nothing plays
    } cases[] = {
        {"dog.mp3", "ID3-dog"},
        {"sound://dog.mp3", "ID3-dog"},
        {"sound://cat.wav", ""},
        {"sound://snd/cat.WAV", "RIFF-cat"},
        {"sound://missing.wav", ""},
        {"sound://../elsewhere/secret.wav", ""},
        {secret, ""},
        {"dog.txt", ""},
    };
    for (const auto& c : cases) {
      played.clear();
      // PlaySound reports whether a sound was handed on, and exactly one is captured when it was.
      QCOMPARE(browser->PlaySound(QUrl(c.url)), !c.bytes.isEmpty());
      QCOMPARE(played.size(), c.bytes.isEmpty() ? 0 : 1);
      if (!c.bytes.isEmpty()) QCOMPARE(played.at(0).first, c.bytes);
    }
    // An empty function gives the real device back to later tests.
    TSoundPlayer::setOutput({});
    browser->AllowFolders({});
  }

  // Without a test output the player loads its library and hands the sound to the
  // media system, returning at once; a machine without an audio device only says so.
  void soundReachesTheMediaSystem() {
    // A minimal PCM WAV: the RIFF header with a size filled in later, then the fmt chunk fields of
    // the WAVE format.
    QByteArray wav("RIFF\0\0\0\0WAVEfmt ", 16);
    const auto le = [&](quint32 v, int n) {
      for (int i = 0; i < n; ++i) wav.append(char((v >> (8 * i)) & 0xFF));
    };
    // Mono, 16-bit, 8000 samples a second, 16000 bytes a second; the 1600 zero bytes of data make
    // a tenth of a second of silence.
    le(16, 4), le(1, 2), le(1, 2), le(8000, 4), le(16000, 4), le(2, 2), le(16, 2);
    wav.append("data", 4), le(1600, 4), wav.append(QByteArray(1600, '\0'));
    // The RIFF size counts everything after its own field, so the 8 bytes of the tag and the size
    // are left out.
    qToLittleEndian<quint32>(wav.size() - 8, wav.data() + 4);
    QSignalSpy failed(&TSoundPlayer::instance(), &TSoundPlayer::failed);
    // Play returns true for non-empty bytes; the outcome arrives later, through the failed signal.
    QVERIFY(TSoundPlayer::instance().Play(wav, "tone.wav"));
    QTest::qWait(300);
    // Failures for other reasons, such as no audio device, are allowed; only this one message
    // fails the test.
    for (const auto& f : failed)
      QVERIFY2(!f.at(0).toString().contains("no sound support"), qPrintable(f.at(0).toString()));
    TSoundPlayer::instance().Stop();
  }

  // A dictionary's resource file is looked in before its folder, for pictures, style
  // sheets and sounds; no name leads out of the folder.
  void resourcesBeforeFolders() {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded to PNG in memory, to be stored inside the resource file.
    QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    // The resource file as the compiler lays it out: header, bytes, table, names.
    const QList<QPair<QByteArray, QByteArray>> files = {
        {"img/a.png", png}, {"snd/Meow.wav", "RIFF-res"}, {"style.css", "p { color: red }"}};
    QByteArray bytes, table, names;
    // Appends the low size bytes of v in the machine's byte order.
    auto put = [](QByteArray& out, quint64 v, int size) {
      out.append(reinterpret_cast<const char*>(&v), size);
    };
    // Each table entry holds the name's offset and length in the name block, then the data's
    // offset from the start of the file and its length.
    for (const auto& [name, data] : files) {
      put(table, quint64(names.size()), 4);
      put(table, quint64(name.size()), 4);
      // The data block starts after the 16-byte header (8 bytes of magic and an 8-byte offset), so
      // a file's offset is 16 plus the bytes before it.
      put(table, quint64(16 + bytes.size()), 8);
      put(table, quint64(data.size()), 8);
      names += name;
      bytes += data;
    }
    QByteArray res = QByteArray(resources::kMagic, 8);
    // The header's second field is the offset of the trailer: the file count, the name block size,
    // then the table and the names.
    put(res, quint64(16 + bytes.size()), 8);
    res += bytes;
    put(res, quint64(files.size()), 4);
    put(res, quint64(names.size()), 4);
    res += table + names;
    write("rdict/d.idx", "index");
    write("rdict/d.res", res);
    // The disk copy of meow.wav holds different bytes from the resource, which shows which source
    // a lookup used.
    write("rdict/snd/meow.wav", "RIFF-disk");
    write("rdict/only-disk.wav", "RIFF-only");
    write("rdict/img/b.png", png);
    write("elsewhere/secret.wav", "RIFF-secret");
    // The dictionary is named by its index file; its resource file and folder are found beside it.
    browser->AllowDictionaries({dir.filePath("rdict/d.idx")});

    QVERIFY(load(record("vlrres.tmp",
                        "<link rel=\"stylesheet\" href=\"style.css\">"
                        "<p><img src=\"img/a.png\"><img src=\"img/b.png\"></p>")));
    QTextDocument* doc = view()->document();
    // a.png comes from the resource file and b.png only from the folder; both must show at full
    // size.
    for (const char* name : {"img/a.png", "img/b.png"}) {
      const QImage shown = doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
      QCOMPARE(shown.size(), QSize(3, 2));
    }
    QCOMPARE(doc->resource(QTextDocument::StyleSheetResource, QUrl("style.css")).toString(),
             QString("p { color: red }"));

    QList<QByteArray> played;
    TSoundPlayer::setOutput([&](const QByteArray& b, const QString&) { played.append(b); });
    const struct {
      QString url;
      QByteArray bytes;  // empty: nothing plays
    } cases[] = {
        {"sound://snd/Meow.wav", "RIFF-res"},
        {"sound://snd/meow.wav", "RIFF-res"},
        {"snd\\Meow.wav", "RIFF-res"},
        {QUrl::fromLocalFile(dir.filePath("rdict/snd/Meow.wav")).toString(), "RIFF-res"},
        {"sound://only-disk.wav", "RIFF-only"},
        {"sound://../elsewhere/secret.wav", ""},
        {"../elsewhere/secret.wav", ""},
        {"sound://missing.wav", ""},
    };
    for (const auto& c : cases) {
      played.clear();
      QCOMPARE(browser->PlaySound(QUrl(c.url)), !c.bytes.isEmpty());
      QCOMPARE(played, c.bytes.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{c.bytes});
    }
    // Allowing nothing takes the resources away too.
    browser->AllowFolders({});
    QVERIFY(!browser->PlaySound(QUrl("sound://snd/Meow.wav")));
    TSoundPlayer::setOutput({});
  }

  void referenceAddressRoundTrip() {
    // A key holding a space, a slash, a percent sign, a non-ASCII letter, a quote, a less-than
    // sign, a hash and a question mark.
    const QString key = QString::fromUtf8("a b/c%d\xC3\xA9\"<#?");
    const QByteArray href = TBrowser::referenceHref(key);
    // The href must carry none of the characters that would end or break an attribute or a URL.
    QVERIFY(!href.contains(' ') && !href.contains('"') && !href.contains('<') &&
            !href.contains('#'));
    QCOMPARE(TBrowser::referenceKey(QUrl(QString::fromLatin1(href))), key);
    // A URL that is no reference gives an empty key.
    QCOMPARE(TBrowser::referenceKey(QUrl("https://example.org/x")), QString());
  }

  // Plain-text articles keep their lines and indentation, wrapped with a hanging
  // indent; an article with blocks of its own is left as it is.
  void plainTextLayout() {
    // A plain-text article: lines split by <br>, with leading spaces for indentation and a line
    // long enough to wrap.
    QVERIFY(load(record("vlrplain.tmp",
                        "apple<br>   n 1: fruit  with skin &amp; a very long line that "
                        "wraps in a window of four hundred pixels for sure, more words<br>"
                        "        crisp flesh<br>")));
    QTextDocument* doc = view()->document();
    QStringList lines;
    QList<double> margins;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      if (b.text().trimmed().isEmpty()) continue;
      lines << b.text();
      margins << b.blockFormat().leftMargin() + b.blockFormat().textIndent();
      // Every line has a negative first-line indent, so its wrapped part hangs under its text.
      QVERIFY(b.blockFormat().textIndent() < 0);
    }
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QString("apple"));
    // The double space survives as a no-break space plus a space, and the entity is decoded.
    QVERIFY2(lines[1].startsWith(QString::fromUtf8("n 1: fruit\u00a0 with skin & a")),
             qPrintable(lines[1]));
    QCOMPARE(lines[2], QString("crisp flesh"));
    // The first-line starts grow with the indentation of 0, 3 and 8 spaces.
    QVERIFY(margins[0] < margins[1] && margins[1] < margins[2]);

    // An article with paragraphs of its own keeps them: the spaces between them make no block, and
    // the <br> stays inside the second.
    QVERIFY(load(record("vlrblocks.tmp", "<p>one</p>   <p>two<br>   three</p>")));
    int blocks = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
      blocks += !b.text().trimmed().isEmpty();
    QCOMPARE(blocks, 2);
  }

  // On a page of several articles each is laid out on its own: the plain one by its
  // lines, the others and the headings as they are.
  void plainTextAmongOtherArticles() {
    // A page of two dictionaries' articles, each under its own heading, with the style sheets in
    // bin.
    const std::string page = recordpage::allDictionariesPage(
        "k",
        {{"Plain", "dict-0", {{"dict-0-0", "apple<br>   n 1: fruit<br>"}}},
         {"Marked", "dict-1", {{"dict-1-0", "<p><i>x</i> y<br>z</p>"}}}},
        dir.filePath("bin/").toStdString());
    QVERIFY(load(write("vlrseveral.tmp", QByteArray::fromStdString(page))));
    QTextDocument* doc = view()->document();
    QStringList lines;
    QList<double> margins, indents;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      if (b.text().trimmed().isEmpty()) continue;
      lines << b.text().trimmed();
      margins << b.blockFormat().leftMargin() + b.blockFormat().textIndent();
      indents << b.blockFormat().textIndent();
    }
    // The <br> of the marked article stays within its one block as a line separator.
    QCOMPARE(lines, QStringList({"Plain", "apple", "n 1: fruit", "Marked",
                                 QString("x y") + QChar::LineSeparator + "z"}));
    // The heading keeps a zero indent; the plain article's lines hang, and the second starts
    // further in.
    QCOMPARE(indents[0], 0.0);
    QVERIFY(indents[1] < 0 && indents[2] < 0);
    QVERIFY(margins[1] < margins[2]);
    // The second heading and the marked article are left unindented.
    QCOMPARE(indents[3], 0.0);
    QCOMPARE(indents[4], 0.0);
  }

  // Find bar, highlight and zoom, as the reader drives them.
  void findHighlightAndZoom() {
    QVERIFY(load(record("vlrfind.tmp", "<p>alpha beta alpha gamma alpha</p>")));
    browser->Highlight("alpha");
    // One highlight for each of the three matches, and an empty string removes them all.
    QCOMPARE(view()->extraSelections().size(), 3);
    browser->Highlight(QString());
    QCOMPARE(view()->extraSelections().size(), 0);

    view()->setFocus();
    press(view(), Qt::Key_F, Qt::ControlModifier);
    auto* edit = browser->findChild<QLineEdit*>("FindEdit");
    QVERIFY(edit->isVisible());
    QTest::keyClicks(edit, "alpha");
    QCOMPARE(view()->extraSelections().size(), 3);
    // Typing in the find bar selects the first match at once.
    QCOMPARE(view()->textCursor().selectionStart(), 0);
    press(edit, Qt::Key_F3);
    // F3 moves to the next match: "alpha beta " is 11 characters long.
    QCOMPARE(view()->textCursor().selectionStart(), 11);
    press(edit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(view()->textCursor().selectionStart(), 0);
    press(edit, Qt::Key_Escape);
    QVERIFY(!edit->isVisible());
    // Escape hides the bar and takes the highlights away.
    QCOMPARE(view()->extraSelections().size(), 0);

    QSignalSpy zoomed(browser, &TBrowser::zoomChanged);
    const qreal size = view()->document()->defaultFont().pointSizeF();
    // Each step moves the zoom by 10: up to 110, twice down to 90, back to 100 with Ctrl+0, four
    // change signals in all.
    press(view(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(browser->Zoom(), 110);
    QVERIFY(view()->document()->defaultFont().pointSizeF() > size);
    press(view(), Qt::Key_Minus, Qt::ControlModifier);
    press(view(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(browser->Zoom(), 90);
    press(view(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(browser->Zoom(), 100);
    QCOMPARE(zoomed.count(), 4);
  }

  // Colours an article sets keep their hue and stay readable on the page.
  void readableColours_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("page");
    QTest::addColumn<bool>("kept");
    // Rows expect the colour kept when it already stands out from the page and changed when it
    // does not.
    QTest::newRow("navy on dark") << QColor(0, 0, 128) << QColor(30, 30, 33) << false;
    QTest::newRow("black on dark") << QColor(Qt::black) << QColor(30, 30, 33) << false;
    QTest::newRow("pale on dark") << QColor(200, 220, 255) << QColor(30, 30, 33) << true;
    QTest::newRow("navy on white") << QColor(0, 0, 128) << QColor(Qt::white) << true;
    QTest::newRow("yellow on white") << QColor(255, 255, 0) << QColor(Qt::white) << false;
  }
  void readableColours() {
    QFETCH(QColor, colour);
    QFETCH(QColor, page);
    QFETCH(bool, kept);
    const QColor out = TNativeBrowser::readableOn(colour, page);
    QCOMPARE(out == colour, kept);
    // A changed colour keeps its hue within two degrees; grey ones have no hue to keep.
    if (!kept && colour.hslSaturation() > 0) QVERIFY(qAbs(out.hslHue() - colour.hslHue()) <= 2);
    const auto lum = [](const QColor& c) { return c.lightnessF(); };
    // The lightness of the result differs from the page's by more than 0.35.
    QVERIFY(qAbs(lum(out) - lum(page)) > 0.35);
  }

  // Web pages in the engine, one history with the articles, and stop while loading.
  void webPagesHistoryAndStop() {
    TLocalHttp web;
    const QString first = record("vlr3.tmp", "<p>first</p>");
    QVERIFY(load(first));
    // The web page loads the engine into this process and starts its helper processes.
    QVERIFY(load(web.base() + "wiki/moscow"));
    QVERIFY(engineMapped());
    QVERIFY(childProcesses() > 0);
    QCOMPARE(browser->Location(), web.base() + "wiki/moscow");
    QCOMPARE(browser->LocationFile(), QString());
    // The server answers with the path it was asked for.
    QCOMPARE(readPage(browser).Text.trimmed(), QString("asked /wiki/moscow"));
    QVERIFY(browser->CanGoBack());

    // One spy serves both moves; each wait expects a new completion signal.
    QSignalSpy done(browser, &TBrowser::downloadComplete);
    browser->GoBack();
    QVERIFY(done.wait(15000));
    QCOMPARE(browser->LocationFile(), first);
    QCOMPARE(readPage(browser).Text.trimmed(), QString("first"));
    QVERIFY(browser->CanGoForward());
    browser->GoForward();
    QVERIFY(done.wait(15000));
    QCOMPARE(browser->Location(), web.base() + "wiki/moscow");

    // The server holds its answer, so the page stays loading until stopped.
    web.hold = true;
    QSignalSpy begin(browser, &TBrowser::downloadBegin);
    browser->Navigate(web.base() + "slow");
    QCOMPARE(browser->ReadyState(), TBrowser::TReadyState::Loading);
    // Waits until the request has arrived before stopping it.
    QTRY_COMPARE_WITH_TIMEOUT(web.paths.contains("/slow"), true, 15000);
    QVERIFY(begin.count() >= 1);
    browser->Stop();
    QCOMPARE(browser->ReadyState(), TBrowser::TReadyState::Complete);
  }
};

int main(int argc, char** argv) {
  // One application object for the whole run; qExec then runs the private slots in declaration
  // order.
  TApplication app(argc, argv);
  TBrowserTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "browser_test.moc"
