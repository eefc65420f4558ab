/*
 * Routes every file-name question through one replaceable TFileDialogs instance. current() hands
 * out either the installed instance or a static default that opens Qt dialogs, and
 * TFileDialogsScope swaps the installed pointer for the length of a scope, then puts the earlier
 * one back. The default methods convert the pipe-separated filter into Qt's ";;" form before
 * showing a dialog. TScriptedFileDialogs logs each request and pops queued answers, and treats an
 * empty queue as Cancel.
 */
#include "client/ui/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// The fallback current() returns whenever nothing is installed; it lives for the whole program, so
// that reference never dangles.
TFileDialogs defaultDialogs;
// Not owned: setCurrent only stores the pointer, so whoever installs an instance must keep it
// alive while it is current.
TFileDialogs* installed = nullptr;

}  // namespace

TFileDialogs& TFileDialogs::current() { return installed ? *installed : defaultDialogs; }

void TFileDialogs::setCurrent(TFileDialogs* dialogs) { installed = dialogs; }

QString TFileDialogs::toQtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Walks the parts in (description, patterns) pairs, so "IDX files|*.idx|All files|*.*" gives
  // pairs at 0 and 2. A trailing description with no pattern half is dropped, and an empty filter
  // splits into one part, which yields an empty Qt filter.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      p = p.trimmed();
      // "*.*" becomes "*" so the entry stands for every file, as the filter notation means.
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
      if (!p.isEmpty()) patterns << p;
    }
    // A description whose pattern half is empty or only separators still gets an entry that
    // matches every file.
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    out << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
               QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

QStringList TFileDialogs::openFileNames(QWidget* parent, const QString& title,
                                        const QString& filter, bool multiple) {
  const QString qtFilter = toQtFilter(filter);
  // With multiple, Qt's list comes back as is, empty on Cancel. Otherwise an empty name (Cancel)
  // becomes an empty list rather than a list holding one empty string.
  if (multiple) return QFileDialog::getOpenFileNames(parent, title, QString(), qtFilter);
  const QString name = QFileDialog::getOpenFileName(parent, title, QString(), qtFilter);
  return name.isEmpty() ? QStringList() : QStringList{name};
}

QString TFileDialogs::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& defaultSuffix, bool overwritePrompt) {
  // Built as an object rather than through the static helper, so the suffix and overwrite option
  // can be set before exec.
  QFileDialog dialog(parent, title, QString(), toQtFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(defaultSuffix);
  // Qt's option is negative, so the flag is inverted: overwritePrompt true clears
  // DontConfirmOverwrite.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  // Only the first selected file is returned; an accepted dialog with no selection gives an empty
  // string, like Cancel.
  return files.isEmpty() ? QString() : files.first();
}

QString TFileDialogs::folderName(QWidget* parent, const QString& title) {
  return QFileDialog::getExistingDirectory(parent, title);
}

QString TScriptedFileDialogs::folderName(QWidget*, const QString& title) {
  // The request is recorded before the answer is looked up, so tests also see questions that were
  // answered as Cancel.
  requests.push_back({TRequest::Folder, title, {}, false, {}, false});
  if (folderAnswers.empty()) return {};
  QString answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}

QStringList TScriptedFileDialogs::openFileNames(QWidget*, const QString& title,
                                                const QString& filter, bool multiple) {
  requests.push_back({TRequest::Open, title, filter, multiple, {}, false});
  if (openAnswers.empty()) return {};
  QStringList answer = openAnswers.front();
  openAnswers.pop_front();
  // Several queued names given to a single-file question are cut to the first, matching the
  // one-file limit.
  if (!multiple && answer.size() > 1) answer = answer.mid(0, 1);
  return answer;
}

QString TScriptedFileDialogs::saveFileName(QWidget*, const QString& title, const QString& filter,
                                           const QString& defaultSuffix, bool overwritePrompt) {
  requests.push_back({TRequest::Save, title, filter, false, defaultSuffix, overwritePrompt});
  if (saveAnswers.empty()) return {};
  QString answer = saveAnswers.front();
  saveAnswers.pop_front();
  // As the real dialog does: a name typed without a suffix gets the default one.
  if (!answer.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(answer).suffix().isEmpty())
    answer += QLatin1Char('.') + defaultSuffix;
  // Example: "notes" with suffix "idx" comes back as "notes.idx", while "notes.txt" keeps its own
  // suffix and an empty (Cancel) answer stays empty.
  return answer;
}

// Reads the global directly rather than through current(), so a null previous value is restored as
// null and current() falls back to the default again.
TFileDialogsScope::TFileDialogsScope(TFileDialogs* dialogs) : previous(installed) {
  TFileDialogs::setCurrent(dialogs);
}

// Restores the pointer seen at construction, so nested scopes unwind correctly when destroyed in
// reverse order, as automatic variables are.
TFileDialogsScope::~TFileDialogsScope() { TFileDialogs::setCurrent(previous); }
