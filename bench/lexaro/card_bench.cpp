// Enter to article painted in a card window, in process, on the real dictionaries:
// the time from reading a key to the card's page having loaded (the browser's load
// finished), for the first card (the browser engine starts), a reused card, and a
// new card window in a running engine (the previous card closed); then the memory of the process
// and the engine's processes with one card open (proportional set size).
//
// Usage: lexaro_card_bench [--key KEY] [--runs N] [--first-only] [--view FLAGS]
//                          [--shot FILE.png [--dict N]] [BIN]
// --shot saves a picture of the card (of its Nth dictionary) instead of timing.
// BIN is the program's directory with dicts/*.idx (default: this build's).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "client/openeddicts.h"
#include "client/ui/application.h"
#include "client/ui/browser.h"
#include "lexaro/cardregistry.h"

namespace {

double waitLoaded(TTextForm* form, QElapsedTimer& t) {
  QEventLoop loop;
  QObject::connect(form->Browser(), &TBrowser::downloadComplete, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

long pssKb(int pid) {
  QFile f(QString("/proc/%1/smaps_rollup").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toLong();
  }
  return 0;
}

// This process and every process below it.
long treePssKb(int root, int* count) {
  std::vector<int> tree{root};
  for (size_t i = 0; i < tree.size(); ++i) {
    for (const QString& d : QDir("/proc").entryList(QDir::Dirs)) {
      bool ok = false;
      const int pid = d.toInt(&ok);
      if (!ok) continue;
      QFile stat("/proc/" + d + "/stat");
      if (!stat.open(QIODevice::ReadOnly)) continue;
      const QByteArray s = stat.readAll();
      const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
      if (f.size() > 1 && f[1].toInt() == tree[i]) tree.push_back(pid);
    }
  }
  long sum = 0;
  for (int pid : tree) sum += pssKb(pid);
  *count = int(tree.size());
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QString bin = LEXARO_BIN_DIR, key = "house", shot;
  int runs = 20, view = -1, dict = 0;
  bool firstOnly = false;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--key" && i + 1 < args.size())
      key = args[++i];
    else if (args[i] == "--runs" && i + 1 < args.size())
      runs = args[++i].toInt();
    else if (args[i] == "--shot" && i + 1 < args.size())
      shot = args[++i];
    else if (args[i] == "--view" && i + 1 < args.size())
      view = args[++i].toInt();
    else if (args[i] == "--dict" && i + 1 < args.size())
      dict = args[++i].toInt();
    else if (args[i] == "--first-only")
      firstOnly = true;
    else
      bin = args[i];
  }
  TOpenedDicts dicts;
  if (!dicts.Open("Reader.dll", "Keyscan.dll")) {
    std::fprintf(stderr, "Reader did not load\n");
    return 1;
  }
  for (const QString& f : QDir(bin + "/dicts").entryList({"*.idx"}, QDir::Files, QDir::Name)) {
    if (f != "sample.idx") dicts.OpenDict(QDir(bin + "/dicts").filePath(f).toUtf8().constData(), 1);
  }
  auto cards = std::make_unique<TCardRegistry>(dicts, bin.toStdString());
  if (view >= 0) cards->Windows.DefaultViewFlags = view;

  auto open = [&](bool permanent) {
    QElapsedTimer t;
    t.start();
    TResult* result = dicts.Read(key.toUtf8().constData());
    if (!result) {
      std::fprintf(stderr, "no articles for %s\n", qPrintable(key));
      std::exit(1);
    }
    const double read = t.nsecsElapsed() / 1e6;
    TTextForm* form = cards->ShowKey(key, result, std::nullopt, permanent);
    const double shown = t.nsecsElapsed() / 1e6;
    const double ms = waitLoaded(form, t);
    if (qEnvironmentVariableIsSet("CARD_BENCH_STEPS")) {
      std::printf("  read %.1f, card filled %.1f, loaded %.1f ms\n", read, shown, ms);
    }
    return std::make_pair(form, ms);
  };

  auto [form, first] = open(false);
  std::printf("dictionaries %d, key \"%s\" in %d of them\n", dicts.Count(), qPrintable(key),
              form->CardResult ? form->CardResult->Count() : 0);
  std::printf("first card (engine starts): %.1f ms\n", first);
  if (!shot.isEmpty()) {
    if (dict > 0) {
      QElapsedTimer t;
      t.start();
      form->findChild<QComboBox*>("IndexCombo")->setCurrentIndex(dict);
      waitLoaded(form, t);
    }
    QEventLoop settle;
    QTimer::singleShot(800, &settle, &QEventLoop::quit);
    settle.exec();
    form->grab().save(shot);
    std::printf("saved %s\n", qPrintable(shot));
    return 0;
  }
  int procs = 0;
  const long pss = treePssKb(int(QCoreApplication::applicationPid()), &procs);
  std::printf("memory with one card open: %.1f MB PSS in %d processes\n", pss / 1024.0, procs);
  if (firstOnly) return 0;

  if (qEnvironmentVariableIsSet("CARD_BENCH_STEPS")) {
    // The browser alone, on the card's last record file.
    const QString file = QString::fromStdString(form->Info().TempFiles.back());
    for (int i = 0; i < 5; ++i) {
      QElapsedTimer t;
      t.start();
      form->Browser()->Navigate(file);
      std::printf("  browser alone %.1f ms\n", waitLoaded(form, t));
    }
  }
  std::vector<double> reused, fresh;
  for (int i = 0; i < runs; ++i) reused.push_back(open(false).second);
  for (int i = 0; i < runs; ++i) {
    // The card is closed, so the next Enter needs a new window.
    form->close();
    auto [next, ms] = open(false);
    fresh.push_back(ms);
    form = next;
  }
  std::printf("reused card: median %.1f ms of %d\n", median(reused), runs);
  std::printf("new card window: median %.1f ms of %d\n", median(fresh), runs);
  return 0;
}
