/*
 * Turns dictionary files into indexes to open, compiling sources under a modal progress dialog.
 * prepareDictionaries plans the files with dictsources and puts every source that needs compiling
 * into one CompileQueue, run by TCompileDialog. It then walks the plan again, pairing each
 * compiled entry with the next result in order. TCompileDialog polls the queue from a 100 ms timer
 * and accepts itself once the queue reports it has finished. chooseDictionaryFolder and
 * findDictionaries only gather file names for the caller; recompileChanged feeds stale indexes
 * straight into a compile dialog.
 */
#include "client/ui/dictadder.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

#include "client/ui/codepage.h"
#include "client/ui/filedialogs.h"
#include "client/ui/messages.h"

using dictsources::CompileQueue;

const char* const kDictionaryFilter =
    "Dictionaries|*.idx;*.index;*.ifo;*.dsl;*.dsl.dz;*.mdx;*.xdxf;*.xdxf.dz;*.txt|All files|*.*";

namespace {

// "12 345": thousands apart, as a count reads best.
QString grouped(size_t n) {
  QString digits = QString::number(qulonglong(n));
  // Inserts from the right so earlier positions stay valid, using a narrow no-break space. For
  // example, "1234567" gets a space at 4 and then at 1, giving "1 234 567".
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QChar(0x202F));
  return digits;
}

QString timeLeft(double seconds) {
  // A negative value means there is no estimate; poll then leaves the time out of the label.
  if (seconds < 0) return QString();
  if (seconds < 60)
    return localized("CompileSecondsLeft", "about %1 s left").arg(std::lround(seconds));
  // From one minute on, the time is rounded to whole minutes: 90 s gives lround(1.5), which is 2
  // min.
  return localized("CompileMinutesLeft", "about %1 min left").arg(std::lround(seconds / 60));
}

// idxc's reason names the file it was reading, with the place in it: a companion of
// the source (a dictd .dict) is named after the source.
QString failure(const CompileQueue::Result& r) {
  const QString why = fromCodePage(r.error);
  const QString source = fromCodePage(r.source);
  return why.startsWith(source + QLatin1Char(':')) ? why : source + QStringLiteral(": ") + why;
}

}  // namespace

// TCompileDialog

TCompileDialog::TCompileDialog(std::vector<CompileQueue::Job> jobs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      queue_(std::make_unique<CompileQueue>(std::move(jobs))),
      timer_(new QTimer(this)) {
  setObjectName("CompileDialog");
  setWindowTitle(localized("CompileTitle", "Adding dictionaries"));
  setModal(true);
  NameLabel = new QLabel(this);
  NameLabel->setObjectName("NameLabel");
  NameLabel->setMinimumWidth(360);
  CountLabel = new QLabel(this);
  CountLabel->setObjectName("CountLabel");
  Bar = new QProgressBar(this);
  Bar->setObjectName("Bar");
  // Thousandths, so the bar moves in tenths of a percent (fraction times 1000 in poll).
  Bar->setRange(0, 1000);
  CancelButton = new QPushButton(localized("CompileCancel", "Cancel"), this);
  CancelButton->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CancelButton);
  auto* column = new QVBoxLayout(this);
  column->addWidget(NameLabel);
  column->addWidget(Bar);
  column->addWidget(CountLabel);
  column->addLayout(buttons);
  // Cancel goes through the overridden reject, the same path as Esc and the close box.
  connect(CancelButton, &QPushButton::clicked, this, &TCompileDialog::reject);
  connect(timer_, &QTimer::timeout, this, &TCompileDialog::poll);
  // Fills the labels before the dialog is first shown, even before the queue has started.
  poll();
}

TCompileDialog::~TCompileDialog() = default;

std::vector<CompileQueue::Result> TCompileDialog::Run() {
  queue_->start();
  timer_->start(100);
  // Shown however short the work: the user sees what was compiled.
  exec();
  // Once exec returns, this waits until the queue itself reports finished before taking its
  // results. It checks every 5 ms without running the event loop.
  timer_->stop();
  while (!queue_->finished()) QThread::msleep(5);
  return queue_->results();
}

void TCompileDialog::reject() {
  // Only a finished queue closes as rejected. Otherwise the first request asks the queue to stop,
  // and poll later accepts the dialog, so a cancelled run also ends through accept. Run ignores
  // exec's return value.
  if (queue_->finished()) {
    QDialog::reject();
    return;
  }
  queue_->cancel();
  CancelButton->setEnabled(false);
  CountLabel->setText(localized("CompileCancelling", "Cancelling..."));
}

void TCompileDialog::poll() {
  const CompileQueue::Progress p = queue_->progress();
  if (p.finished) {
    timer_->stop();
    // The constructor's call comes before the dialog is shown; only an open dialog is accepted,
    // which ends exec in Run.
    if (isVisible()) QDialog::accept();
    return;
  }
  const QString name = QString::fromStdString(p.name);
  // p.job is zero-based, so the second of three jobs reads "Dictionary 2 of 3"; a single job omits
  // the count.
  NameLabel->setText(p.jobs > 1 ? localized("CompileOneOf", "Dictionary %1 of %2: %3")
                                      .arg(p.job + 1)
                                      .arg(p.jobs)
                                      .arg(name)
                                : localized("CompileOne", "Dictionary: %1").arg(name));
  Bar->setValue(int(p.fraction * 1000));
  // After a cancel, the label keeps the "Cancelling..." text set by reject.
  if (!queue_->cancelRequested()) {
    QString count = localized("CompileHeadwords", "%1 headwords read").arg(grouped(p.headwords));
    const QString left = timeLeft(p.secondsLeft);
    if (!left.isEmpty()) count += QStringLiteral(", ") + left;
    CountLabel->setText(count);
  }
  emit progressShown();
}

// TFoundDictsDialog

TFoundDictsDialog::TFoundDictsDialog(const std::vector<std::pair<std::string, bool>>& found,
                                     QWidget* parent)
    : QDialog(parent) {
  setObjectName("FoundDictsDialog");
  setWindowTitle(localized("FoundTitle", "Dictionaries on this computer"));
  InfoLabel = new QLabel(localized("FoundInfo", "Check the dictionaries to add:"), this);
  InfoLabel->setObjectName("InfoLabel");
  List = new QListWidget(this);
  List->setObjectName("List");
  for (const auto& [file, added] : found) {
    // The plain path goes in UserRole, free of any "(added)" suffix, and the added flag goes in
    // UserRole + 1 for Chosen.
    const QString path = fromCodePage(file);
    auto* item =
        new QListWidgetItem(added ? localized("FoundAdded", "%1 (added)").arg(path) : path, List);
    item->setData(Qt::UserRole, path);
    // An added row keeps only the checkable flag, so it is disabled and stays checked. Other rows
    // keep their default flags plus checkable. Every row starts checked.
    item->setFlags(added ? Qt::ItemFlags(Qt::ItemIsUserCheckable)
                         : item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    item->setData(Qt::UserRole + 1, added);
  }
  OkButton = new QPushButton(localized("FoundOk", "Add"), this);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(localized("FoundCancel", "Cancel"), this);
  CancelButton->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* column = new QVBoxLayout(this);
  column->addWidget(InfoLabel);
  column->addWidget(List, 1);
  column->addLayout(buttons);
  resize(560, 360);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TFoundDictsDialog::Chosen() const {
  QStringList out;
  for (int i = 0; i < List->count(); ++i) {
    const QListWidgetItem* item = List->item(i);
    // Rows already added are left out even though they show as checked.
    if (item->checkState() == Qt::Checked && !item->data(Qt::UserRole + 1).toBool())
      out << item->data(Qt::UserRole).toString();
  }
  return out;
}

// The flows

TDictAdding prepareDictionaries(QWidget* parent, const QStringList& files,
                                const std::string& dictFolder) {
  std::vector<std::string> names;
  // dictsources works on byte strings in the installation's code page.
  for (const QString& f : files) names.push_back(toCodePageString(f));
  const std::vector<dictsources::Planned> plan = dictsources::plan(names, dictFolder);
  TDictAdding out;
  std::vector<CompileQueue::Job> jobs;
  for (const dictsources::Planned& p : plan) {
    // Jobs are queued exactly for the plan entries that reach results[job++] below: those that
    // need compiling, and only when there is a folder. This keeps results and plan in step.
    if (p.compile && !dictFolder.empty()) jobs.push_back({p.file, p.index});
  }
  std::vector<CompileQueue::Result> results;
  if (!jobs.empty()) {
    TCompileDialog dialog(jobs, parent);
    results = dialog.Run();
  }
  size_t job = 0;
  for (const dictsources::Planned& p : plan) {
    const QString file = fromCodePage(p.file);
    if (!p.error.empty()) {
      // Only the exact error "no such file" gets its own text; any other planning error is
      // reported as not a dictionary.
      out.Errors << file + QStringLiteral(": ") +
                        (p.error == "no such file"
                             ? localized("AddNoFile", "no such file")
                             : localized("AddNotDictionary",
                                         "not a dictionary in a format the program reads"));
      continue;
    }
    if (!p.compile) {
      out.Indexes << fromCodePage(p.index);
      continue;
    }
    if (dictFolder.empty()) {
      out.Errors << file + QStringLiteral(": ") +
                        localized("AddNoFolder", "there is no folder to compile it into");
      continue;
    }
    const CompileQueue::Result& r = results[job++];
    switch (r.state) {
      case CompileQueue::Result::compiled:
        out.Indexes << fromCodePage(r.output);
        break;
      case CompileQueue::Result::noHeadword:
        out.Errors << file + QStringLiteral(": ") + localized("AddNoHeadword", "no headword");
        break;
      case CompileQueue::Result::failed:
        out.Errors << failure(r);
        break;
      // A job still waiting never ran because the queue was cancelled. Either state marks the
      // whole add as cancelled and adds no error line.
      case CompileQueue::Result::cancelled:
      case CompileQueue::Result::waiting:
        out.Cancelled = true;
        break;
    }
  }
  return out;
}

void showAddingErrors(QWidget* parent, const QStringList& errors) {
  if (errors.isEmpty()) return;
  TMessages::current().error(
      parent, localized("ErrorCaption", "Error"),
      localized("AddErrors", "These files were not added as dictionaries:\n%1")
          .arg(screenful(errors)));
}

QStringList chooseDictionaryFolder(QWidget* parent) {
  const QString folder =
      TFileDialogs::current().folderName(parent, localized("AddFolderTitle", "Add folder"));
  // An empty name means the folder dialog was cancelled.
  if (folder.isEmpty()) return {};
  QStringList out;
  for (const std::string& f : dictsources::findInFolder(toCodePageString(folder)))
    out << fromCodePage(f);
  if (out.isEmpty()) {
    TMessages::current().information(
        parent, localized("FoundTitle", "Dictionaries on this computer"),
        localized("FolderEmpty", "No dictionary was found in %1.").arg(folder));
  }
  return out;
}

QStringList findDictionaries(QWidget* parent, const std::string& dictFolder,
                             const std::string& settingFolder, const QStringList& openIndexes) {
  const char* home = std::getenv("HOME");
  // When HOME is unset, an empty string is passed as the home folder.
  const std::vector<std::string> folders =
      dictsources::usualFolders(home ? home : "", dictFolder, settingFolder);
  std::vector<std::string> found;
  for (const std::string& folder : folders) {
    for (std::string& f : dictsources::findInFolder(folder)) found.push_back(std::move(f));
  }
  QStringList looked;
  for (const std::string& f : folders) looked << fromCodePage(f);
  if (found.empty()) {
    TMessages::current().information(
        parent, localized("FoundTitle", "Dictionaries on this computer"),
        localized("FoundNone", "No dictionary was found in:\n%1")
            .arg(looked.isEmpty() ? QStringLiteral("-") : looked.join(QLatin1Char('\n'))));
    return {};
  }
  // Added: the file itself is open, or the index it compiles into.
  QStringList open;
  // Both sides go through QFileInfo::absoluteFilePath, so relative paths match absolute ones.
  // Symbolic links are not resolved, so a link and its target do not match.
  for (const QString& f : openIndexes) open << QFileInfo(f).absoluteFilePath();
  std::vector<std::pair<std::string, bool>> rows;
  const std::vector<dictsources::Planned> plan = dictsources::plan(found, dictFolder);
  for (const dictsources::Planned& p : plan) {
    rows.emplace_back(p.file, open.contains(QFileInfo(fromCodePage(p.index)).absoluteFilePath()));
  }
  TFoundDictsDialog dialog(rows, parent);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.Chosen();
}

QStringList recompileChanged(QWidget* parent,
                             const std::vector<std::pair<std::string, std::string>>& indexSources) {
  std::vector<CompileQueue::Job> jobs;
  for (const auto& [index, source] : indexSources) {
    // Skips an index whose source is empty, relative, not of the source kind, or already up to
    // date against the index.
    if (source.empty() || source[0] != '/' ||
        dictsources::kindOf(source) != dictsources::Kind::source ||
        dictsources::upToDate(source, index))
      continue;
    jobs.push_back({source, index});
  }
  if (jobs.empty()) return {};
  TCompileDialog dialog(jobs, parent);
  QStringList out;
  QStringList errors;
  // Cancelled and waiting results are dropped silently; failures are gathered into one error box.
  for (const CompileQueue::Result& r : dialog.Run()) {
    if (r.state == CompileQueue::Result::compiled) out << fromCodePage(r.output);
    if (r.state == CompileQueue::Result::failed) errors << failure(r);
  }
  showAddingErrors(parent, errors);
  return out;
}
