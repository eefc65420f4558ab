// The hint with the real article view: an article starts no engine process, and a
// double-clicked word is looked up in the hint.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBrowser>

#include "client/ui/browser.h"
#include "fixture.h"
#include "glancer/hintform.h"

namespace {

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

QString shown(TBrowser* b) {
  QString text;
  b->ReadPage([&](const TPageText& p) { text = p.Text.trimmed(); });
  return text;
}

}  // namespace

class HintViewTest : public QObject {
  Q_OBJECT

 private slots:
  void articleInProcessAndDoubleClick() {
    TGlancerRun run;
    testdicts::Dict d;
    d.name = "Delta";
    d.records = {{"cat", "a cat, see dog"}, {"dog", "a dog"}};
    run.WriteDict("d.idx", d);
    run.WriteSet("GlancerDicts.ini", {{run.Path("d.idx"), 1}});
    run.Start(true);
    TBrowser* browser = run.Hint->findChild<TBrowser*>("TextBrowser");
    QVERIFY(browser);
    run.Hint->LookUp("cat", false);
    QTRY_COMPARE(shown(browser), QString("a cat, see dog"));
    QTRY_COMPARE(browser->ReadyState(), TBrowser::TReadyState::Complete);
    QCOMPARE(childProcesses(), 0);

    run.Hint->show();
    auto* view = browser->findChild<QTextBrowser*>("ArticleView");
    QTextCursor inside(view->document());
    inside.setPosition(view->document()->toPlainText().indexOf("dog") + 1);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       view->cursorRect(inside).center());
    QTRY_COMPARE(shown(browser), QString("a dog"));
    QCOMPARE(childProcesses(), 0);
    run.Stop();
  }
};

QTEST_MAIN(HintViewTest)
#include "hintview_test.moc"
