// Glancer's start-up and a look-up to the hint window shown with its article loaded,
// with the real dictionaries of the program's directory and the real browser.
//
// Usage: xvfb-run -a build/bench/glancer_hint_bench [BIN]   (BIN: build/bin)
// The program's directory is copied to a temporary folder (its dicts/ linked), so the
// settings it writes stay there.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "client/ui/application.h"
#include "client/ui/browser.h"
#include "client/ui/messages.h"
#include "glancer/windows.h"
#include "platform/x11/fakekeys.h"

namespace {

// Every box on stderr; the default answers.
class TPrintedMessages : public TSilentMessages {
 public:
  void error(QWidget*, const QString&, const QString& text) override { print(text); }
  void information(QWidget*, const QString&, const QString& text) override { print(text); }
  int choose(QWidget*, const QString&, const QString& text, const QStringList&,
             int defaultButton) override {
    print(text);
    return defaultButton;
  }

 private:
  static void print(const QString& text) {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the event loop until done() or the time-out; false on time-out.
template <typename F>
bool waitFor(F done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  const QString bin = argc > 1 ? QString(argv[1]) : QString(LEXARO_BIN_DIR);
  QTemporaryDir dir;
  for (const QFileInfo& f : QDir(bin).entryInfoList(QDir::Files)) {
    if (f.fileName() == "Glancer.ini") continue;
    QFile::copy(f.absoluteFilePath(), dir.filePath(f.fileName()));
  }
  QFile::link(QDir(bin).absoluteFilePath("dicts"), dir.filePath("dicts"));
  // The libraries are found beside the program or in the working folder, as when
  // Glancer is started from its own folder.
  QDir::setCurrent(dir.path());
  TPrintedMessages printed;
  TMessages::setCurrent(&printed);

  QElapsedTimer start;
  start.start();
  TGlancer glancer(dir.path().toStdString());
  TGlancerWindows windows(glancer);
  THintForm& hint = windows.Hint;
  hint.StartUp();
  const double startUp = start.nsecsElapsed() / 1e6;
  std::printf("start-up to ready: %.1f ms, %d dictionaries, morphology %s\n", startUp,
              hint.State().Dicts.Count(), hint.State().MorphologyAvailable ? "on" : "off");
  // Let the deferred morphology load and the engine settle.
  waitFor([] { return false; }, 1500);

  bool loaded = false;
  QObject::connect(hint.TextBrowser, &TBrowser::downloadComplete, [&](bool) { loaded = true; });
  const char* words[] = {"house", "water",   "went",  "dictionaries", "light",    "stone", "mice",
                         "green", "walking", "read",  "bread",        "children", "table", "river",
                         "ran",   "better",  "cloud", "fire",         "books",    "night"};
  std::vector<double> times;
  for (int round = -3; round < 20; ++round) {  // three warm-up rounds
    const char* word = words[(round + 20) % 20];
    hint.HideHintWindow();
    waitFor([] { return false; }, 50);
    loaded = false;
    QElapsedTimer t;
    t.start();
    hint.LookUp(word, true);
    if (!waitFor([&] { return loaded && hint.isVisible(); })) {
      std::fprintf(stderr, "%s: not shown\n", word);
      continue;
    }
    if (round >= 0) times.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf(
      "look-up to hint window shown with the article loaded: median %.1f ms of %zu "
      "(min %.1f, max %.1f)\n",
      median(times), times.size(),
      times.empty() ? 0 : *std::min_element(times.begin(), times.end()),
      times.empty() ? 0 : *std::max_element(times.begin(), times.end()));

  // The same through the keyboard: the word on the clipboard, Ctrl+C+C pressed through
  // the X server, timed from the second C press.
  auto keys = platform::x11::FakeKeyboard::open();
  times.clear();
  for (int round = -3; keys && round < 20; ++round) {
    const char* word = words[(round + 20) % 20];
    hint.HideHintWindow();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(word));
    waitFor([] { return false; }, 50);
    loaded = false;
    keys->key("Control_L", true);
    keys->key("c", true);
    keys->key("c", false);
    keys->sync();
    waitFor([] { return false; }, 30);
    QElapsedTimer t;
    t.start();
    keys->key("c", true);
    keys->key("c", false);
    keys->key("Control_L", false);
    keys->sync();
    if (!waitFor([&] { return loaded && hint.isVisible(); }, 3000)) {
      std::fprintf(stderr, "%s: no hint for the chord\n", word);
      continue;
    }
    if (round >= 0) times.push_back(t.nsecsElapsed() / 1e6);
  }
  if (!times.empty()) {
    std::printf(
        "Ctrl+C+C to hint window shown with the article loaded: median %.1f ms of %zu "
        "(min %.1f, max %.1f)\n",
        median(times), times.size(), *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()));
  }
  hint.ShutDown();
  return 0;
}
