// A copy of the program's directory in a temporary folder, dictionaries made there
// with idxc, the settings files read back, and the window's outside services
// answered without windows.
#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "client/ui/filedialogs.h"
#include "client/ui/messages.h"
#include "lexaro/seams.h"

class TQueryForm;

struct TFakeMessages : TMessages {
  QStringList shown;
  void error(QWidget*, const QString& caption, const QString& text) override {
    shown << caption + ": " + text;
  }
  void information(QWidget*, const QString&, const QString& text) override { shown << text; }
  // Answers the boxes that offer a choice in turn; the default button once they run out.
  QList<int> answers;
  QStringList offered;  // the buttons of each such box, joined by '|'
  int choose(QWidget*, const QString& caption, const QString& text, const QStringList& buttons,
             int defaultButton) override {
    shown << caption + ": " + text;
    offered << buttons.join('|') + " default " + buttons.value(defaultButton);
    return answers.isEmpty() ? defaultButton : answers.takeFirst();
  }
};

struct TFakeLayout : lexaro::TKeyboardLayout {
  QString name = "us";
  QStringList activated;
  QString currentName() override { return name; }
  bool activate(const QString& n) override {
    activated << n;
    return true;
  }
};

class TProgramDir {
 public:
  // Copies the libraries and language data of the build; without Reader when asked.
  explicit TProgramDir(bool withReader = true);
  ~TProgramDir();

  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }
  // Compiles lines "key<TAB>article" into name (in the program's directory) with
  // further idxc options; returns the full path. A case-sensitive index keeps its
  // keys as written.
  QString dict(const QString& name, const QStringList& lines, const QStringList& options = {},
               bool caseSensitive = true);
  void write(const QString& name, const QByteArray& bytes);
  // mcr.so and zal.mcr of the build beside the program: dictionary forms and spelling
  // suggestions (Hunspell's installed dictionaries).
  void addMorphology();
  QByteArray read(const QString& name) const;
  // A set file listing the dictionaries (full paths) with their Active values.
  void writeSet(const QString& name, const QList<QPair<QString, int>>& dicts);

  // Settings file values: the occurrence n of section, item; null when absent.
  QString value(const QString& file, const QString& section, const QString& item, int n = 0) const;
  int sections(const QString& file, const QString& section) const;
  // The item names of the first occurrence of section.
  QStringList itemNames(const QString& file, const QString& section) const;

  std::unique_ptr<TQueryForm> start();

  TFakeMessages messages;
  TScriptedFileDialogs dialogs;
  TFakeLayout layout;

 private:
  QTemporaryDir dir_;
  QString oldCurrent_;
};
