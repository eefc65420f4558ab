// Time from a key press in the query line to the refreshed key list, in process, with
// QueryDelay 0 (the list follows at once), on the dictionaries of the program
// directory's LexaroDicts.ini, dictionary forms on (mcr.so and zal.mcr loaded before
// the clock starts). Measured twice: the list refilled without painting (window
// hidden), and refilled and painted (window shown, the list repainted before the
// clock stops). Then the time from a misspelled word's list to its spelling
// suggestions shown, for each of 100 misspelled words.
//
// The program's directory is copied (libraries, zal.mcr, set file, a link to dicts/)
// into a temporary folder, so the build's own Lexaro.ini is left alone.
//
// Usage: lexaro_keystroke_bench [BIN] [WORD...]
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "client/ui/application.h"
#include "client/ui/messages.h"
#include "lexaro/keylistbox.h"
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
      QTest::keyClicks(line, QString(c));
      if (paint) form.KeyList->repaint();
      auto end = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  return times;
}

// Common misspellings, English and Russian: each a miss in the key list.
const QStringList kMisspelled = {
    "recieve",      "acheive",    "adress",     "agressive",  "apparant",     "arguement",
    "beleive",      "buisness",   "calender",   "carribean",  "cemetary",     "collegue",
    "comming",      "commitee",   "completly",  "concious",   "curiousity",   "definately",
    "dilemna",      "dissapear",  "embarass",   "enviroment", "existance",    "facinating",
    "finaly",       "foriegn",    "freind",     "goverment",  "gaurd",        "happend",
    "harrass",      "hieght",     "humourous",  "immediatly", "independant",  "interupt",
    "knowlege",     "liason",     "libary",     "lisence",    "maintainance", "millenium",
    "mischievious", "neccessary", "noticable",  "occassion",  "occurence",    "paralel",
    "persistant",   "posession",  "prefered",   "propoganda", "publically",   "realy",
    "rember",       "religous",   "resistence", "rythm",      "seperate",     "sieze",
    "similiar",     "sincerly",   "speach",     "succesful",  "supercede",    "suprise",
    "tatoo",        "tendancy",   "therefor",   "threshhold", "tommorow",     "tounge",
    "truely",       "unforseen",  "untill",     "wierd",      "wich",         "writting",
    "yatch",        "beggining",  "belive",     "bizzare",    "carefull",     "cheif",
    "exilerate",    "gratefull",  "tomatos",    "карова",     "малако",       "сабака",
    "превет",       "извените",   "пожалуста",  "сдесь",      "щастье",       "симпотичный",
    "чуствовать",   "лесница",    "агенство",   "инциндент",
};

// From a misspelled word's list to its suggestions shown: times of the words that got
// an answer; how many were no miss (a key begins with them: no suggestions are asked)
// and how many got none in time.
std::vector<double> suggestionTimes(TQueryForm& form, int* notMissed, int* unanswered) {
  std::vector<double> times;
  *notMissed = *unanswered = 0;
  for (const QString& word : kMisspelled) {
    QSignalSpy answered(&form, &TQueryForm::suggestionsAnswered);
    const auto start = std::chrono::steady_clock::now();
    form.RefreshKeyList(word);
    if (!form.KeyList->keys().empty()) {
      ++*notMissed;
      continue;
    }
    if (!answered.wait(5000)) {
      ++*unanswered;
      continue;
    }
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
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
  for (const QString& f :
       source.entryList({"*.so", "*.lang", "zal.mcr", "LexaroDicts.ini"}, QDir::Files)) {
    QFile::copy(source.filePath(f), dir.filePath(f));
  }
  QFile::link(source.filePath("dicts"), dir.filePath("dicts"));
  QDir::setCurrent(dir.path());
  TQuiet quiet;
  TMessages::setCurrent(&quiet);

  TQueryForm form(dir.path());
  if (form.Failed()) return 1;
  form.State().QueryDelay = 0;
  form.State().WordForms = true;
  const bool loaded = form.Shell().WaitForWordHelp(60000);
  std::fprintf(stdout, "dictionaries: %d, QuerySize %d, forms %s, %lld keystrokes a run\n",
               form.State().Dicts.Count(), form.State().QuerySize,
               loaded && !form.Shell().Form("mice").isEmpty() ? "on" : "NOT LOADED",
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
  int notMissed = 0, unanswered = 0;
  const std::vector<double> suggested = suggestionTimes(form, &notMissed, &unanswered);
  std::printf(
      "misspelled word to suggestions shown (%lld words: %d a key begins with, %d not "
      "answered in 5 s): median %.1f ms, p90 %.1f ms, max %.1f ms over %zu\n",
      static_cast<long long>(kMisspelled.size()), notMissed, unanswered, percentile(suggested, 0.5),
      percentile(suggested, 0.9), percentile(suggested, 1.0), suggested.size());
  return 0;
}
