// Adding dictionaries in the formats idxc reads from Lexaro's main window: compiled with
// the progress dialog into the program's dictionary folder, then in the key list.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "client/ui/dictadder.h"
#include "lexaro/queryform.h"
#include "lexaro/tests/fixture.h"

namespace {

// Writes v as four bytes, most significant first, which is the byte order of StarDict's offsets
// and sizes: 258 gives 00 00 01 02.
QByteArray be32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char(v >> (24 - 8 * i));
  return b;
}

// A StarDict dictionary of word/article pairs as base.ifo, .idx and .dict.
void writeStarDict(TProgramDir& p, const QString& base,
                   const QList<QPair<QByteArray, QByteArray>>& words) {
  // Each .idx entry is the word, a NUL, then its article's offset and size in .dict. For starword
  // and starlight that is offset 0 and size 13, then offset 13 and size 4.
  QByteArray idx, dict;
  for (const auto& [w, a] : words) {
    idx += w + QByteArray(1, '\0') + be32(quint32(dict.size())) + be32(quint32(a.size()));
    dict += a;
  }
  // wordcount and idxfilesize come from what was just built, so the .ifo agrees with the .idx
  // whatever words are passed.
  p.write(base + ".ifo", "StarDict's dict ifo file\nversion=2.4.2\nbookname=Star\nwordcount=" +
                             QByteArray::number(words.size()) + "\nidxfilesize=" +
                             QByteArray::number(idx.size()) + "\nsametypesequence=m\n");
  p.write(base + ".idx", idx);
  p.write(base + ".dict", dict);
}

// A dictd pair: base.index and base.dict, offsets in dictd's base 64.
void writeDictd(TProgramDir& p, const QString& base,
                const QList<QPair<QByteArray, QByteArray>>& words) {
  // Converts v to dictd's base 64, most significant digit first. 70 is 1·64 + 6, so the digits at
  // 1 and 6 give "BG". Thanks to the do-while, 0 still gives one digit, "A".
  auto b64 = [](int v) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray s;
    do {
      s.prepend(digits[v % 64]);
      v /= 64;
    } while (v);
    return s;
  };
  QByteArray index, data;
  for (const auto& [w, a] : words) {
    // The article is stored after its headword and an indented line break, and the index gives the
    // offset and length of this whole text in .dict: dictdword gives offset A and length Y, that
    // is 0 and 24 bytes.
    const QByteArray text = w + "\n   " + a + "\n";
    index += w + "\t" + b64(int(data.size())) + "\t" + b64(int(text.size())) + "\n";
    data += text;
  }
  p.write(base + ".index", index);
  p.write(base + ".dict", data);
}

// The key list after a query for prefix, read row by row from the widget, so a test checks what
// the window itself shows.
QStringList keys(TQueryForm& f, const QString& prefix) {
  f.RefreshKeyList(prefix);
  QStringList out;
  for (int i = 0; i < f.KeyList->count(); ++i) out << f.KeyList->text(i);
  return out;
}

// Hidden files are counted too, so a temporary file left behind by a compile shows up; the names
// are sorted so the comparison is fixed.
QStringList indexesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Watches for the progress dialog while a command runs: what it showed, and a hook
// for each time it is seen.
class TDialogWatch : public QObject {
 public:
  explicit TDialogWatch(std::function<void(TCompileDialog*)> onSeen = {})
      : onSeen_(std::move(onSeen)) {
    // The command's modal dialog runs its own event loop, in which this timer still fires; polling
    // every 5 ms catches a dialog that is up only briefly. seen counts ticks, not dialogs.
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* d = qobject_cast<TCompileDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      ++seen;
      names << d->NameLabel->text();
      if (onSeen_) onSeen_(d);
    });
    timer_.start();
  }
  int seen = 0;
  QStringList names;

 private:
  QTimer timer_;
  std::function<void(TCompileDialog*)> onSeen_;
};

}  // namespace

class TAddDictsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyFormatIsCompiledWithProgressAndListed();
  void aDamagedSourceIsNamedAndTheOthersStillCompile();
  void cancelLeavesNoIndexAndNoTemporaryFile();
  void upToDateIsKeptAndAChangedSourceIsCompiledAtTheNextStart();
  void findListsTheComputersDictionariesAndMarksTheAddedOnes();
};

void TAddDictsTest::everyFormatIsCompiledWithProgressAndListed() {
  TProgramDir p;
  QDir(p.path()).mkpath("src/star");
  p.write("src/cards.dsl", "#NAME \"Cards\"\n\ndslword\n\tfrom the DSL file\n");
  writeStarDict(p, "src/star/book", {{"starword", "from StarDict"}, {"starlight", "more"}});
  writeDictd(p, "src/pair", {{"dictdword", "from dictd"}});
  auto f = p.start();
  QCOMPARE(f->State().Dicts.Count(), 0);
  p.messages.shown.clear();  // the first start's missing set

  TDialogWatch watch;
  // Two single files come through the file dialog's answer, then a folder through the folder
  // dialog's, so both ways of adding compile and open.
  p.dialogs.openAnswers.push_back({p.file("src/cards.dsl"), p.file("src/pair.index")});
  f->AddDictAction->trigger();
  QCOMPARE(p.dialogs.requests.back().filter, QString(kDictionaryFilter));
  p.dialogs.folderAnswers.push_back(p.file("src/star"));
  f->AddFolderAction->trigger();

  QVERIFY(watch.seen > 0);
  QVERIFY2(watch.names.filter("cards.dsl").size() && watch.names.filter("book.ifo").size(),
           qPrintable(watch.names.join(", ")));
  QVERIFY2(p.messages.shown.isEmpty(), qPrintable(p.messages.shown.join('\n')));
  // Each index is named after its source without the extension and goes into dicts, whatever
  // folder the source was in.
  QCOMPARE(indexesIn(p.file("dicts")), (QStringList{"book.idx", "cards.idx", "pair.idx"}));
  QCOMPARE(f->State().Dicts.Count(), 3);
  QCOMPARE(keys(*f, "dsl"), QStringList{"dslword"});
  QCOMPARE(keys(*f, "star"), (QStringList{"starlight", "starword"}));
  QCOMPARE(keys(*f, "dictd"), QStringList{"dictdword"});
  // The folder again: nothing is compiled or opened a second time.
  watch.seen = 0;
  p.dialogs.folderAnswers.push_back(p.file("src/star"));
  f->AddFolderAction->trigger();
  QCOMPARE(watch.seen, 0);
  QCOMPARE(f->State().Dicts.Count(), 3);
}

void TAddDictsTest::aDamagedSourceIsNamedAndTheOthersStillCompile() {
  TProgramDir p;
  // Two bad sources, one with a missing .dict and one text with no tab, sit between two good ones.
  p.write("one.txt", "apple\tfruit\n");
  p.write("broken.index", "apple\tA\tB\n");  // its .dict is missing
  p.write("notes.txt", "no tab in here\n");
  p.write("two.txt", "house\tbuilding\n");
  auto f = p.start();
  p.messages.shown.clear();
  p.dialogs.openAnswers.push_back(
      {p.file("one.txt"), p.file("broken.index"), p.file("notes.txt"), p.file("two.txt")});
  f->AddDictAction->trigger();
  // Both failures are reported in one message naming only the bad files, while the good ones still
  // get their index and open.
  QCOMPARE(p.messages.shown.size(), 1);
  const QString message = p.messages.shown.first();
  QVERIFY2(message.contains("broken.index") && message.contains("notes.txt") &&
               !message.contains("one.txt") && !message.contains("two.txt"),
           qPrintable(message));
  QCOMPARE(indexesIn(p.file("dicts")), (QStringList{"one.idx", "two.idx"}));
  QCOMPARE(f->State().Dicts.Count(), 2);
  QCOMPARE(keys(*f, "h"), QStringList{"house"});
}

void TAddDictsTest::cancelLeavesNoIndexAndNoTemporaryFile() {
  TProgramDir p;
  QByteArray text;
  // 400000 lines make a compile long enough for the watch to see headwords in progress and press
  // Cancel before it ends.
  for (int i = 0; i < 400000; ++i)
    text += "headword" + QByteArray::number(i) + "\tthe article of word " + QByteArray::number(i) +
            "\n";
  p.write("big.txt", text);
  auto f = p.start();
  p.messages.shown.clear();  // the first start's missing set
  bool clicked = false;
  TDialogWatch watch([&clicked](TCompileDialog* d) {
    // Once the headwords come in: the compile is well under way.
    if (!clicked && d->Queue().progress().headwords > 0) {
      clicked = true;
      d->CancelButton->click();
    }
  });
  p.dialogs.openAnswers.push_back({p.file("big.txt")});
  f->AddDictAction->trigger();
  QVERIFY(clicked);
  // After the cancel no index and no hidden temporary file remain, no dictionary is opened, and
  // the cancel is not reported as an error.
  QCOMPARE(indexesIn(p.file("dicts")), QStringList());
  QCOMPARE(f->State().Dicts.Count(), 0);
  QVERIFY2(p.messages.shown.isEmpty(), qPrintable(p.messages.shown.join('\n')));
}

void TAddDictsTest::upToDateIsKeptAndAChangedSourceIsCompiledAtTheNextStart() {
  TProgramDir p;
  p.write("words.txt", "apple\tfruit\n");
  {
    auto f = p.start();
    p.dialogs.openAnswers.push_back({p.file("words.txt")});
    f->AddDictAction->trigger();
    QCOMPARE(keys(*f, "a"), QStringList{"apple"});
  }
  // The first index's time, compared below: a start with an unchanged source must neither show the
  // dialog nor rewrite the index.
  const QDateTime compiled = QFileInfo(p.file("dicts/words.idx")).lastModified();
  {
    TDialogWatch watch;
    auto f = p.start();
    QCOMPARE(watch.seen, 0);
    QCOMPARE(QFileInfo(p.file("dicts/words.idx")).lastModified(), compiled);
  }
  p.write("words.txt", "apple\tfruit\napricot\tanother fruit\n");
  QFile changed(p.file("words.txt"));
  QVERIFY(changed.open(QIODevice::ReadWrite));
  // The source's time is set ten seconds past the index's, so it counts as newer even when the
  // rewrite falls in the same second as the first compile.
  QVERIFY(changed.setFileTime(compiled.addSecs(10), QFileDevice::FileModificationTime));
  changed.close();
  TDialogWatch watch;
  p.messages.shown.clear();
  auto f = p.start();
  // At the next start the changed source is compiled again, with the dialog and without a message,
  // and the set still has its one dictionary.
  QVERIFY(watch.seen > 0);
  QVERIFY2(p.messages.shown.isEmpty(), qPrintable(p.messages.shown.join('\n')));
  QCOMPARE(keys(*f, "a"), (QStringList{"apple", "apricot"}));
  QCOMPARE(f->State().Dicts.Count(), 1);
}

void TAddDictsTest::findListsTheComputersDictionariesAndMarksTheAddedOnes() {
  TProgramDir p;
  QDir(p.path()).mkpath("mine");
  p.write("mine/first.txt", "first\tone\n");
  p.write("mine/second.dsl", "#NAME \"Second\"\n\nsecond\n\tthe second\n");
  p.start().reset();  // Lexaro.ini written, then the setting put into it
  QByteArray ini = p.read("Lexaro.ini");
  QVERIFY(ini.contains("[SYSTEM]\r\n"));
  // The source folder setting goes right after the [SYSTEM] header, keeping the file's CRLF line
  // ends.
  ini.replace("[SYSTEM]\r\n", "[SYSTEM]\r\nSourceFolder=" + p.file("mine").toUtf8() + "\r\n");
  p.write("Lexaro.ini", ini);
  auto f = p.start();
  // Only the folder of the setting's dictionaries are taken: the computer may have more.
  QStringList listed;
  // trigger does not return until the modal dialog closes, so the zero-delay timer runs inside the
  // dialog's loop. It records the listed texts, ticks the wanted files by the file name of each
  // item's stored path and presses OK; items that are not enabled keep their state. wanted is
  // captured by value because the timer fires after choose has returned.
  auto choose = [&](const QStringList& wanted) {
    QTimer::singleShot(0, [&listed, wanted] {
      auto* d = qobject_cast<TFoundDictsDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      listed.clear();
      for (int i = 0; i < d->List->count(); ++i) {
        QListWidgetItem* item = d->List->item(i);
        listed << item->text();
        const bool want =
            wanted.contains(QFileInfo(item->data(Qt::UserRole).toString()).fileName());
        if (item->flags() & Qt::ItemIsEnabled)
          item->setCheckState(want ? Qt::Checked : Qt::Unchecked);
      }
      d->OkButton->click();
    });
  };
  choose({"first.txt"});
  f->FindDictsAction->trigger();
  QVERIFY(listed.contains(p.file("mine/first.txt")));
  QVERIFY(listed.contains(p.file("mine/second.dsl")));
  QCOMPARE(f->State().Dicts.Count(), 1);
  QCOMPARE(keys(*f, "f"), QStringList{"first"});

  // The second time, the dictionary already in the set is listed with " (added)" and only
  // second.dsl is added.
  choose({"first.txt", "second.dsl"});
  f->FindDictsAction->trigger();
  QVERIFY2(listed.contains(p.file("mine/first.txt") + " (added)"), qPrintable(listed.join('\n')));
  QCOMPARE(f->State().Dicts.Count(), 2);
  QCOMPARE(keys(*f, "s"), QStringList{"second"});
}

QTEST_MAIN(TAddDictsTest)
#include "adddicts_test.moc"
