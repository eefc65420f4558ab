// The browser seam with the real engine, under a real X server. Pages are read
// through scripts, never through pixels.
#include "client/ui/browser.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "client/ui/application.h"
#include "localhttp.h"

namespace {

QVariant evaluate(TBrowser* b, const QString& script) {
  QVariant out;
  bool done = false;
  b->runScript(script, [&](const QVariant& v) {
    out = v;
    done = true;
  });
  if (!QTest::qWaitFor([&] { return done; }, 10000)) return QVariant("<no answer>");
  return out;
}

// Processes this one started (the engine's helpers).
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

}  // namespace

class TBrowserTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir;
  TBrowser* browser = nullptr;
  QList<QUrl> opened;

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
  }
  bool load(const QString& target) {
    QSignalSpy done(browser, &TBrowser::downloadComplete);
    browser->Navigate(target);
    if (!done.wait(15000)) return false;
    return done.last().at(0).toBool();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    TBrowser::setExternalOpener([this](const QUrl& url) { opened << url; });
    browser = TBrowser::create();
    browser->resize(400, 300);
    browser->show();
  }
  void cleanupTestCase() {
    delete browser;
    TBrowser::setExternalOpener({});
  }
  void init() {
    opened.clear();
    TBrowser::setRecordCodePage("UTF-8");
  }

  // A browser that was never asked for a page costs no engine processes, and a page
  // shown loads no OpenGL driver into the program.
  void engineStartsWithTheFirstPage() {
    QTest::qWait(200);
    QCOMPARE(childProcesses(), 0);
    QCOMPARE(browser->Location(), QString());
    QVERIFY(!browser->CanGoBack());
    QVERIFY(load(write("vlrfirst.tmp", "<html><body>first</body></html>")));
    QVERIFY(childProcesses() > 0);
    QFile maps("/proc/self/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // The vendor's library (libGLX_mesa, libGLX_nvidia) and Mesa's drivers.
    QVERIFY(!mapped.contains("libGLX_"));
    QVERIFY(!mapped.contains("_dri.so"));
  }

  // The file keeps its bytes; the page gets them in the declared code page, and the
  // location still names the file.
  void recordFileInDeclaredCodePage_data() {
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    const QString word = QString::fromUtf8("привет ёж");
    QTest::newRow("utf-8") << QByteArray("UTF-8") << word.toUtf8();
    // windows-1251 for the same letters
    QTest::newRow("windows-1251") << QByteArray("windows-1251")
                                  << QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2 \xB8\xE6");
  }
  void recordFileInDeclaredCodePage() {
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, bytes);
    TBrowser::setRecordCodePage(codePage);
    const QString path = write(QString("vlr%1.tmp").arg(QString(codePage)),
                               "<html><body><p id=w>" + bytes + "</p></body></html>");
    QVERIFY(load(path));
    QCOMPARE(evaluate(browser, "document.getElementById('w').textContent").toString(),
             QString::fromUtf8("привет ёж"));
    QCOMPARE(browser->Location(), QUrl::fromLocalFile(path).toString());
    QVERIFY(browser->Location().startsWith("file:///"));
    QCOMPARE(browser->LocationFile(), path);
    QCOMPARE(browser->ReadyState(), TBrowser::TReadyState::Complete);
  }

  // No page script runs; nothing remote is fetched; the style sheet beside it is.
  void recordPageStaysLocalAndScriptless() {
    TLocalHttp web;
    write("record.css", "p { color: rgb(1, 2, 3); }");
    const QString path =
        write("vlr1.tmp", "<html><head><link rel=stylesheet href=\"" +
                              dir.filePath("record.css").toUtf8() +
                              "\"/></head><body><p id=p>x</p><img src=\"" + web.base().toUtf8() +
                              "pixel.png\"><script>document.title='ran';</script></body></html>");
    QVERIFY(load(path));
    QCOMPARE(evaluate(browser, "document.title").toString(), QString());
    QCOMPARE(evaluate(browser, "getComputedStyle(document.getElementById('p')).color").toString(),
             QString("rgb(1, 2, 3)"));
    QTest::qWait(200);
    QCOMPARE(web.paths, QStringList());
  }

  // A cross-reference goes to the owner, a web link to the user's browser; the page
  // stays.
  void linksOnRecordPages() {
    const QString path =
        write("vlr2.tmp",
              "<html><body><a id=ref href=\"vlref:see%20%26%3C%D1%91\">see</a>"
              "<a id=web href=\"https://example.org/a?b=c\">web</a></body></html>");
    QVERIFY(load(path));
    QSignalSpy refs(browser, &TBrowser::referenceClicked);
    evaluate(browser, "document.getElementById('ref').click(); 1");
    QTRY_COMPARE(refs.count(), 1);
    QCOMPARE(refs.at(0).at(0).toString(), QString::fromUtf8("see &<\xD1\x91"));
    evaluate(browser, "document.getElementById('web').click(); 1");
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0), QUrl("https://example.org/a?b=c"));
    QTest::qWait(200);
    QCOMPARE(browser->LocationFile(), path);
  }

  void referenceAddressRoundTrip() {
    const QString key = QString::fromUtf8("a b/c%d\xC3\xA9\"<#?");
    const QByteArray href = TBrowser::referenceHref(key);
    QVERIFY(!href.contains(' ') && !href.contains('"') && !href.contains('<') &&
            !href.contains('#'));
    QCOMPARE(TBrowser::referenceKey(QUrl(QString::fromLatin1(href))), key);
    QCOMPARE(TBrowser::referenceKey(QUrl("https://example.org/x")), QString());
  }

  // Web pages, the history, and stop while a page loads.
  void webPagesHistoryAndStop() {
    TLocalHttp web;
    const QString first = write("vlr3.tmp", "<html><body>first</body></html>");
    QVERIFY(load(first));
    QVERIFY(load(web.base() + "wiki/moscow"));
    QCOMPARE(browser->Location(), web.base() + "wiki/moscow");
    QCOMPARE(browser->LocationFile(), QString());
    QCOMPARE(evaluate(browser, "document.body.textContent").toString(),
             QString("asked /wiki/moscow"));
    QVERIFY(browser->CanGoBack());

    QSignalSpy done(browser, &TBrowser::downloadComplete);
    browser->GoBack();
    QVERIFY(done.wait(15000));
    QCOMPARE(browser->LocationFile(), first);
    QVERIFY(browser->CanGoForward());
    browser->GoForward();
    QVERIFY(done.wait(15000));
    QCOMPARE(browser->Location(), web.base() + "wiki/moscow");

    web.hold = true;
    QSignalSpy begin(browser, &TBrowser::downloadBegin);
    browser->Navigate(web.base() + "slow");
    QCOMPARE(browser->ReadyState(), TBrowser::TReadyState::Loading);
    QTRY_COMPARE_WITH_TIMEOUT(web.paths.contains("/slow"), true, 15000);
    QVERIFY(begin.count() >= 1);
    browser->Stop();
    QCOMPARE(browser->ReadyState(), TBrowser::TReadyState::Complete);
  }
};

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TBrowserTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "browser_test.moc"
