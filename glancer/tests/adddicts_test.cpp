// Glancer's dictionaries dialog adding dictionaries in the formats idxc reads: compiled
// into the program's dictionary folder with the progress dialog, listed, looked up.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "client/ui/dictadder.h"
#include "glancer/tests/fixture.h"

class AddDictsTest : public QObject {
  Q_OBJECT

 private slots:
  void sourcesAndFoldersAreCompiledListedAndLookedUp();
};

void AddDictsTest::sourcesAndFoldersAreCompiledListedAndLookedUp() {
  TGlancerRun run;
  QDir(QString::fromStdString(run.Dir())).mkpath("src");
  run.WriteFile("src/cards.dsl", "#NAME \"Cards\"\n\nwordcard\n\tfrom the DSL file\n");
  run.WriteFile("src/words.txt", "wordtab\tfrom the tab file\n");
  run.WriteFile("src/broken.index", "word\tA\tB\n");  // its .dict is missing
  run.Start();
  run.Messages.clear();
  int seen = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&seen] {
    auto* d = qobject_cast<TCompileDialog*>(QApplication::activeModalWidget());
    if (d && d->isVisible()) ++seen;
  });
  watch.start(5);

  run.FileDialogs.openAnswers.push_back({QString::fromStdString(run.Path("src/cards.dsl"))});
  run.Dicts->AddButton->click();
  QCOMPARE(run.FileDialogs.requests.back().filter, QString(kDictionaryFilter));
  QVERIFY(seen > 0);
  QCOMPARE(run.Dicts->DictList->count(), 1);
  QCOMPARE(run.Dicts->DictList->item(0)->text(), QString("Cards"));

  // A folder: the good one added, the damaged one named in the one box.
  run.FileDialogs.folderAnswers.push_back(QString::fromStdString(run.Path("src")));
  run.Dicts->AddFolderButton->click();
  QCOMPARE(run.Messages.size(), 1);
  QVERIFY2(run.Messages.first().contains("broken.index"), qPrintable(run.Messages.first()));
  QCOMPARE(run.Dicts->DictList->count(), 2);  // cards.dsl is in the set already
  QCOMPARE(QDir(QString::fromStdString(run.Path("dicts")))
               .entryList(QDir::Files | QDir::Hidden, QDir::Name),
           (QStringList{"cards.idx", "words.idx"}));
  run.Hint->LookUp("wordtab", true);
  QVERIFY2(run.Hint->DictLabel->text().contains("[1/1]"), qPrintable(run.Hint->DictLabel->text()));
}

QTEST_MAIN(AddDictsTest)
#include "adddicts_test.moc"
