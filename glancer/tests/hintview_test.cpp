// The hint with the real article view: an article starts no engine process, a
// double-clicked word is looked up in the hint, and the word is pronounced.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include "client/ui/browser.h"
#include "client/ui/soundplayer.h"
#include "client/ui/tests/spokenwav.h"
#include "fixture.h"
#include "glancer/hintform.h"

namespace {

// Processes this one started (the web engine's helpers).
int childProcesses() {
  // Counts the /proc entries whose parent-pid field equals this process's pid. Entries that are
  // not processes, or that disappear first, fail to open and are skipped.
  int n = 0;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may contain spaces, so splitting starts two characters past
    // the last ')'. In "12 (a b) S 34 ...", this gives {"S","34",...}, so field 1 is the parent
    // pid.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toLongLong() == getpid()) ++n;
  }
  return n;
}

QString shown(TBrowser* b) {
  QString text;
  // The result is whatever the callback stored by the time ReadPage returns, and callers poll it
  // with QTRY_COMPARE until it matches.
  b->ReadPage([&](const TPageText& p) { text = p.Text.trimmed(); });
  return text;
}

}  // namespace

class HintViewTest : public QObject {
  Q_OBJECT

 private slots:
  // The double-click on "dog" must replace the hint's article with the dog record, and neither
  // page may leave a child process behind.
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
    // Waiting for Complete as well as the text makes sure loading has finished before children are
    // counted.
    QTRY_COMPARE(browser->ReadyState(), TBrowser::TReadyState::Complete);
    QCOMPARE(childProcesses(), 0);

    run.Hint->show();
    auto* view = browser->findChild<QTextBrowser*>("ArticleView");
    QTextCursor inside(view->document());
    // In "a cat, see dog", "dog" starts at index 11, so position 12 puts the click inside the word
    // rather than at its edge.
    inside.setPosition(view->document()->toPlainText().indexOf("dog") + 1);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       view->cursorRect(inside).center());
    QTRY_COMPARE(shown(browser), QString("a dog"));
    QCOMPARE(childProcesses(), 0);
    run.Stop();
  }

  // F2 and the button play the article's recorded sound from the dictionary's folder;
  // without one the key is spoken in the dictionary's language; with speech off the
  // button is disabled and says why, and F2 plays nothing.
  void pronounceSoundOrSpeech() {
    QList<QPair<QByteArray, QString>> played;
    // The recorder captures the local list by reference, so it is cleared at the end before the
    // list goes out of scope.
    TSoundPlayer::setOutput([&](const QByteArray& bytes, const QString& name) {
      played.append({bytes, name});
    });
    TGlancerRun run;
    testdicts::Dict d;
    d.name = "Delta";
    d.records = {{"bell", "a bell <a href=\"sound://bell.wav\">ring</a>"}, {"Haus", "a house"}};
    d.metadata = {{"INFO.KeyLanguage", "de"}};
    run.WriteDict("d.idx", d);
    // The bytes are not real audio; they are only compared with what gets played.
    run.WriteFile("bell.wav", "RIFF-recorded-bell");
    run.WriteSet("GlancerDicts.ini", {{run.Path("d.idx"), 1}});
    run.Start(true);
    TBrowser* browser = run.Hint->findChild<TBrowser*>("TextBrowser");
    run.Hint->show();
    run.Hint->activateWindow();
    // Key clicks go to the hint, so it must be the active window before F2 is sent.
    QVERIFY(QTest::qWaitForWindowActive(run.Hint));

    run.Hint->LookUp("bell", false);
    QTRY_COMPARE(shown(browser), QString("a bell ring"));
    QTest::keyClick(run.Hint, Qt::Key_F2);
    QTRY_COMPARE(played.size(), 1);
    QCOMPARE(played[0].first, QByteArray("RIFF-recorded-bell"));
    QCOMPARE(played[0].second, QString("bell.wav"));

    run.Hint->LookUp("Haus", false);
    QTRY_COMPARE(shown(browser), QString("a house"));
    run.Hint->PronounceButton->click();
    QTRY_COMPARE(played.size(), 2);
    // spokenLanguage reads back the language the speech was produced in, which should come from
    // INFO.KeyLanguage.
    QCOMPARE(played[1].second, QString("speech.wav"));
    QCOMPARE(spokenLanguage(played[1].first), QByteArray("de"));

    run.Hint->Glancer().Settings.Speech = "off";
    // The word is looked up again so the button is checked against a fresh article under the
    // changed setting.
    run.Hint->LookUp("Haus", false);
    QTRY_COMPARE(shown(browser), QString("a house"));
    QTRY_VERIFY(!run.Hint->PronounceButton->isEnabled());
    QCOMPARE(run.Hint->PronounceButton->toolTip(),
             QString("No recorded sound here, and speaking words is off in the options"));
    QTest::keyClick(run.Hint, Qt::Key_F2);
    // Since nothing is expected to happen, a short fixed wait gives any stray playback time to
    // arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(played.size(), 2);
    run.Stop();
    TSoundPlayer::setOutput({});
  }
};

QTEST_MAIN(HintViewTest)
#include "hintview_test.moc"
