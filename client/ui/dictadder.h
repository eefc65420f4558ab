// Adding dictionaries in any format idxc reads, for both programs: the files a user
// chose (or a folder's, or those found on the computer) are compiled where needed into
// the program's dictionary folder while a progress dialog shows the dictionary's name,
// the headwords read and the time left, with Cancel; the program then opens the
// indexes. Nothing of a compile that fails or is cancelled is left behind.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/dictsources.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// The file dialog's filter for "Add dictionary": indexes and every source format.
extern const char* const kDictionaryFilter;

// Runs a compile queue while it shows its progress; modal. Cancel (the button, Esc or
// the close box) stops the queue, and the dialog closes once the job under way is
// undone.
class TCompileDialog : public QDialog {
  Q_OBJECT

 public:
  TCompileDialog(std::vector<dictsources::CompileQueue::Job> jobs, QWidget* parent);
  ~TCompileDialog() override;

  // Shows the dialog until every job has ended; each job's result, in order.
  std::vector<dictsources::CompileQueue::Result> Run();
  dictsources::CompileQueue& Queue() { return *queue_; }

  QLabel* NameLabel;
  QLabel* CountLabel;
  QProgressBar* Bar;
  QPushButton* CancelButton;

 signals:
  // Each time the dialog shows new progress (the tests wait on it).
  void progressShown();

 public slots:
  void reject() override;

 private:
  void poll();
  std::unique_ptr<dictsources::CompileQueue> queue_;
  QTimer* timer_;
};

// The dictionaries found on the computer, checked to be added; those already in the
// set are shown checked, greyed and marked as added.
class TFoundDictsDialog : public QDialog {
  Q_OBJECT

 public:
  TFoundDictsDialog(const std::vector<std::pair<std::string, bool>>& found, QWidget* parent);
  // The files checked that are not added yet.
  QStringList Chosen() const;

  QLabel* InfoLabel;
  QListWidget* List;
  QPushButton* OkButton;
  QPushButton* CancelButton;
};

// What to open after the files were compiled, and what went wrong.
struct TDictAdding {
  QStringList Indexes;  // in the order chosen
  QStringList Errors;   // one a file: the file and why
  bool Cancelled = false;
};

// files (indexes or sources) planned, the ones that need it compiled with the progress
// dialog into dictFolder. Without a dictionary folder a source is an error.
TDictAdding prepareDictionaries(QWidget* parent, const QStringList& files,
                                const std::string& dictFolder);

// The one box that lists every file that could not be added and why; none without
// errors.
void showAddingErrors(QWidget* parent, const QStringList& errors);

// "Add folder ...": a folder chosen, and its dictionaries (empty on Cancel; a box says
// when the folder holds none).
QStringList chooseDictionaryFolder(QWidget* parent);

// "Find dictionaries on this computer ...": the usual places searched and what was
// found offered with check boxes. openIndexes: the index files of the set, so that the
// dictionaries already added are marked. The files chosen; empty on Cancel.
QStringList findDictionaries(QWidget* parent, const std::string& dictFolder,
                             const std::string& settingFolder, const QStringList& openIndexes);

// The indexes of the set compiled by the program whose source changed since (pairs of
// index and the source its metadata names), compiled again with the progress dialog.
// The indexes that were compiled anew.
QStringList recompileChanged(QWidget* parent,
                             const std::vector<std::pair<std::string, std::string>>& indexSources);
