// Dictionaries on a DICT server in a set: lexarod started on 127.0.0.1 (a port the
// system chooses) over a small index, beside a local dictionary.
#include "lexaro/tests/remote_test.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "lexaro/cardregistry.h"
#include "lexaro/dictbar.h"
#include "lexaro/queryform.h"
#include "lexaro/remotelookup.h"
#include "lexaro/tests/fixture.h"

namespace {

// lexarod on the index files; ended (its own process) when the object goes.
class TServer {
 public:
  explicit TServer(const QStringList& files) {
    process_.start(QString(LEXARO_BIN_DIR) + "/lexarod",
                   QStringList{"--listen", "127.0.0.1:0"} + files);
    // "lexarod: listening on 127.0.0.1:PORT"
    QByteArray line;
    while (!line.contains('\n') && process_.waitForReadyRead(10000)) line += process_.readAll();
    if (line.startsWith("lexarod: listening on "))
      port_ = line.trimmed().mid(line.lastIndexOf(':') + 1).toInt();
  }
  ~TServer() { stop(); }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(10000);
  }
  int port() const { return port_; }

 private:
  QProcess process_;
  int port_ = 0;
};

// A socket that takes connections (the system's backlog) and never says a word.
class TSilentServer {
 public:
  TSilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), n) == 0 && listen(fd_, 16) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~TSilentServer() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

QString address(int port, const char* db) {
  return QString("dict://127.0.0.1:%1/%2").arg(port).arg(db);
}

QStringList keys(const TQueryForm& f) {
  QStringList out;
  for (int i = 0; i < f.KeyList->count(); ++i) out << f.KeyList->text(i);
  return out;
}

const QStringList kLocal = {"apple\tA fruit.", "apple\tA tree's fruit.", "apricot\tAnother fruit."};
const QStringList kRemote = {"apex\tThe top of something.", "apt\tFitting.", "apple\tServer apple.",
                             "banana\tA long fruit."};

}  // namespace

void TRemoteDictTest::setKeepsServerEntries() {
  TProgramDir p;
  const QString local = p.dict("local.idx", kLocal, {"--name", "Local"});
  const QString remote = address(2628, "words");
  const QString other = "dict://localhost/more";
  p.writeSet("LexaroDicts.ini", {{remote, 0}, {local, 1}, {other, 1}});
  auto f = p.start();
  QCOMPARE(f->State().Dicts.Count(), 3);
  QVERIFY(p.messages.shown.isEmpty());  // nothing "not opened"
  const std::vector<TDictButton> buttons = f->Shell().DictButtons();
  QCOMPARE(buttons.size(), size_t(3));
  QCOMPARE(buttons[0].Caption, QString("words"));
  QCOMPARE(buttons[0].Hint, remote);
  QVERIFY(!buttons[0].Active);
  QVERIFY(buttons[2].Active);

  // Switched, moved and saved like any dictionary; the addresses as they were written.
  f->DictButtonClicked(buttons[0].Id);
  QVERIFY(f->Shell().IsActive(buttons[0].Id));
  f->State().PopupButton = buttons[2].Id;
  f->MoveLeftItem->trigger();
  f->SaveDictSet("saved.ini", false);
  const QStringList expected = {remote, other, local};
  for (int i = 0; i < 3; ++i)
    QCOMPARE(p.value("saved.ini", "DICTIONARY", "DictFile", i), expected[i]);
  QCOMPARE(p.value("saved.ini", "DICTIONARY", "Active", 0), QString("1"));

  // Closing one takes it out of the set.
  f->State().PopupButton = buttons[2].Id;
  f->CloseItem->trigger();
  f->SaveDictSet("saved.ini", false);
  QCOMPARE(p.sections("saved.ini", "DICTIONARY"), 2);
  QCOMPARE(p.value("saved.ini", "DICTIONARY", "DictFile", 1), local);
}

void TRemoteDictTest::serverKeysMergedAndCard() {
  TProgramDir p;
  const QString local = p.dict("local.idx", kLocal, {"--name", "Local"});
  TServer server({p.dict("words.idx", kRemote, {"--name", "Server words"})});
  QVERIFY(server.port());
  p.writeSet("LexaroDicts.ini", {{local, 1}, {address(server.port(), "words"), 1}});
  auto f = p.start();
  f->State().QueryDelay = 0;
  QTest::keyClicks(f->QueryEdit->lineEdit(), "ap");
  // The local keys at once, the server's merged in their sorted places, each once.
  QTRY_COMPARE(keys(*f), (QStringList{"apex", "apple", "apricot", "apt"}));
  QCOMPARE(f->KeyList->currentRow(), 0);
  QVERIFY(!f->statusBar()->isVisible() || f->statusBar()->currentMessage().isEmpty());
  // The server's description names its button.
  QTRY_COMPARE(f->Shell().DictButtons()[1].Caption, QString("Server words"));

  // A key only the server has opens a card with its text under the dictionary's name.
  auto* cards = static_cast<TCardRegistry*>(f->State().OpenedWindows.get());
  f->OpenCard("apex");
  QTRY_COMPARE(cards->count(), 1);
  TTextForm* card = TCardRegistry::form(*cards->Windows.windows.front());
  auto* combo = card->findChild<QComboBox*>("IndexCombo");
  QVERIFY(combo);
  QCOMPARE(combo->count(), 1);
  QCOMPARE(combo->itemText(0), QString("Server words"));
  const TRemoteArticle* shown = card->State().CurrentRemote();
  QVERIFY(shown);
  QVERIFY(QString::fromStdString(shown->Text).contains("The top of something."));

  // A key of both: the local article first, the server's after it.
  f->OpenCard("apple");
  QTRY_COMPARE(combo->count(), 2);
  QCOMPARE(combo->itemText(0), QString("Local"));
  QCOMPARE(combo->itemText(1), QString("Server words"));
  QCOMPARE(combo->currentIndex(), 0);
  // One text: no further location of the local article to go to.
  auto* next = card->findChild<QToolButton*>("NextButton");
  QVERIFY(next && next->isEnabled());
  combo->setCurrentIndex(1);
  QVERIFY(card->State().CurrentRemote());
  QVERIFY(!next->isEnabled());
  QVERIFY(QString::fromStdString(card->State().CurrentRemote()->Text).contains("Server apple."));
}

void TRemoteDictTest::olderAnswerIsStale() {
  TProgramDir p;
  TServer server({p.dict("words.idx", kRemote)});
  QVERIFY(server.port());
  TRemoteLookup lookup(3000);
  const std::vector<TRemoteDict> dicts = {{1, address(server.port(), "words").toStdString()}};
  QStringList answered;
  lookup.askKeys(dicts, "ap", 50, [&](const TRemoteAnswer&) { answered << "ap"; });
  lookup.askKeys(dicts, "ba", 50, [&](const TRemoteAnswer& a) {
    answered << "ba";
    QCOMPARE(a.Keys, (std::vector<std::string>{"banana"}));
  });
  QTRY_COMPARE(answered, QStringList{"ba"});
  QTest::qWait(100);
  QCOMPARE(answered, QStringList{"ba"});
}

// A stopped server refuses at once; a silent one costs the time-out. Either way the
// window goes on answering and the status line says which server failed.
void TRemoteDictTest::serverDown_data() {
  QTest::addColumn<bool>("silent");
  QTest::newRow("stopped") << false;
  QTest::newRow("silent") << true;
}

void TRemoteDictTest::serverDown() {
  QFETCH(bool, silent);
  TProgramDir p;
  const QString local = p.dict("local.idx", kLocal);
  TSilentServer quiet;
  TServer stopped({p.dict("words.idx", kRemote)});
  stopped.stop();
  const int port = silent ? quiet.port() : stopped.port();
  QVERIFY(port);
  p.writeSet("LexaroDicts.ini", {{local, 1}, {address(port, "words"), 1}});
  auto f = p.start();
  f->State().QueryDelay = 0;
  // Read when the first server is asked.
  f->Shell().Settings.ServerTimeout = 1500;
  QElapsedTimer clock;
  clock.start();
  QTest::keyClicks(f->QueryEdit->lineEdit(), "ap");
  QCOMPARE(keys(*f), (QStringList{"apple", "apricot"}));
  // The window's events go on while the server is asked.
  bool ticked = false;
  QTimer::singleShot(10, [&] { ticked = true; });
  QTRY_VERIFY_WITH_TIMEOUT(ticked, 1000);
  if (silent) QVERIFY(clock.elapsed() < 1500);
  QTRY_VERIFY_WITH_TIMEOUT(f->statusBar()->currentMessage().contains(address(port, "words")), 5000);
  QVERIFY(f->statusBar()->currentMessage().startsWith("A dictionary server did not answer"));
  QVERIFY(p.messages.shown.isEmpty());  // no box
  QCOMPARE(keys(*f), (QStringList{"apple", "apricot"}));
}
