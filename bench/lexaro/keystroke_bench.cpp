// Time from a key press in the query line to the refreshed key list, in process, with
// QueryDelay 0 (the list follows at once), on the dictionaries of the program
// directory's LexaroDicts.ini. Measured twice: the list refilled without painting
// (window hidden), and refilled and painted (window shown, the list repainted
// before the clock stops).
//
// The program's directory is copied (libraries, set file, a link to dicts/) into a
// temporary folder, so the build's own Lexaro.ini is left alone.
//
// Usage: lexaro_keystroke_bench [BIN] [WORD...]
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "client/ui/application.h"
#include "client/ui/messages.h"
#include "client/ui/sortedlist.h"
#include "lexaro/queryform.h"

namespace {

struct TQuiet : TSilentMessages {
  void error(QWidget*, const QString&, const QString& text) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  void information(QWidget*, const QString&, const QString& text) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

std::vector<double> typeWords(TQueryForm& form, const QStringList& words, bool paint) {
  std::vector<double> times;
  QLineEdit* line = form.QueryEdit->lineEdit();
  for (const QString& word : words) {
    form.State().Typing = false;
    form.QueryEdit->setEditText(QString());
    for (QChar c : word) {
      auto start = std::chrono::steady_clock::now();
      QTest::keyClick(line, c.toLatin1());
      if (paint) form.KeyList->repaint();
      auto end = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString bin = args.isEmpty() ? QString(LEXARO_BIN_DIR) : args.takeFirst();
  QStringList words = args;
  if (words.isEmpty()) {
    words = {"house",    "dictionary", "computer", "water",   "language", "beautiful",
             "station",  "morning",    "question", "through", "zebra",    "quality",
             "national", "example",    "keyboard", "yellow",  "garden",   "interest"};
  }
  QTemporaryDir dir;
  QDir source(bin);
  for (const QString& f : source.entryList({"*.so", "*.lang", "LexaroDicts.ini"}, QDir::Files)) {
    QFile::copy(source.filePath(f), dir.filePath(f));
  }
  QFile::link(source.filePath("dicts"), dir.filePath("dicts"));
  QDir::setCurrent(dir.path());
  TQuiet quiet;
  TMessages::setCurrent(&quiet);

  TQueryForm form(dir.path());
  if (form.Failed()) return 1;
  form.State().QueryDelay = 0;
  std::fprintf(stdout, "dictionaries: %d, QuerySize %d, %lld keystrokes a run\n",
               form.State().Dicts.Count(), form.State().QuerySize,
               static_cast<long long>(
                   std::accumulate(words.begin(), words.end(), 0,
                                   [](int n, const QString& w) { return n + int(w.size()); })));

  typeWords(form, words, false);  // warm the page cache and the paths
  std::vector<double> plain = typeWords(form, words, false);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "the window was never shown; the painted figures are not\n");
  }
  typeWords(form, words, true);
  std::vector<double> painted = typeWords(form, words, true);
  std::printf(
      "keystroke to refreshed list, not painted: median %.0f us, p90 %.0f us, max %.0f us\n",
      percentile(plain, 0.5), percentile(plain, 0.9), percentile(plain, 1.0));
  std::printf(
      "keystroke to refreshed list, painted:     median %.0f us, p90 %.0f us, max %.0f us\n",
      percentile(painted, 0.5), percentile(painted, 0.9), percentile(painted, 1.0));
  return 0;
}
