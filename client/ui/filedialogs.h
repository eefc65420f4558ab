// The file dialogs of both programs, behind one seam.
//
// Windows ask TFileDialogs::current() for file names; the default instance shows Qt's
// dialogs, tests install a TScriptedFileDialogs that answers without any window.
// Filters are written as "Description|pattern|Description|pattern" ("IDX files|*.idx|
// All files|*.*"); several patterns for one description are separated by ';'. "*.*"
// means every file.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QWidget;

class TFileDialogs {
 public:
  virtual ~TFileDialogs() = default;

  // Existing files chosen by the user (one at most unless multiple); empty on Cancel.
  virtual QStringList openFileNames(QWidget* parent, const QString& title, const QString& filter,
                                    bool multiple);
  // A file name to save under, with defaultSuffix (without a dot) appended when the user
  // typed none; empty on Cancel. overwritePrompt asks before an existing file is chosen.
  virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                               const QString& defaultSuffix, bool overwritePrompt);
  // An existing folder chosen by the user; empty on Cancel.
  virtual QString folderName(QWidget* parent, const QString& title);

  // The instance windows use. setCurrent(nullptr) restores the default one; the caller
  // keeps ownership of what it installs and must outlive its use.
  static TFileDialogs& current();
  static void setCurrent(TFileDialogs* dialogs);

  // "IDX files|*.idx|All files|*.*" -> "IDX files (*.idx);;All files (*)".
  static QString toQtFilter(const QString& filter);
};

// Answers queued in advance, and a record of every question asked. A question with no
// answer queued is answered as Cancel.
class TScriptedFileDialogs : public TFileDialogs {
 public:
  struct TRequest {
    enum Kind { Open, Save, Folder } kind;
    QString title;
    QString filter;
    bool multiple = false;         // Open
    QString defaultSuffix;         // Save
    bool overwritePrompt = false;  // Save
  };

  QStringList openFileNames(QWidget* parent, const QString& title, const QString& filter,
                            bool multiple) override;
  QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                       const QString& defaultSuffix, bool overwritePrompt) override;
  QString folderName(QWidget* parent, const QString& title) override;

  std::deque<QStringList> openAnswers;
  std::deque<QString> saveAnswers;
  std::deque<QString> folderAnswers;
  std::vector<TRequest> requests;
};

// Installs a dialogs instance for a scope and restores the previous one after it.
class TFileDialogsScope {
 public:
  explicit TFileDialogsScope(TFileDialogs* dialogs);
  ~TFileDialogsScope();
  TFileDialogsScope(const TFileDialogsScope&) = delete;
  TFileDialogsScope& operator=(const TFileDialogsScope&) = delete;

 private:
  TFileDialogs* previous;
};
