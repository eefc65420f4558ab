// The main window's commands that add dictionaries in any format idxc reads.
#include <QFileInfo>

#include "client/ui/codepage.h"
#include "client/ui/dictadder.h"
#include "client/ui/filedialogs.h"
#include "lexaro/queryform.h"

namespace {

// The set's dictionary files as absolute paths.
QStringList openFiles(TProgramShell& program) {
  QStringList out;
  for (const std::string& f : program.DictionaryFiles())
    out << QFileInfo(fromCodePage(f)).absoluteFilePath();
  return out;
}

}  // namespace

void TQueryForm::AddDictionaryFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  const TDictAdding adding = prepareDictionaries(this, files, shell_.Program.DictionaryFolder());
  showAddingErrors(this, adding.Errors);
  // One already in the set is not opened a second time.
  const QStringList open = openFiles(shell_.Program);
  QStringList indexes;
  for (const QString& index : adding.Indexes) {
    if (!open.contains(QFileInfo(index).absoluteFilePath()) && !indexes.contains(index))
      indexes << index;
  }
  if (!indexes.isEmpty()) follow(shell_.AddDictionaries(indexes));
}

void TQueryForm::AddFolder() { AddDictionaryFiles(chooseDictionaryFolder(this)); }

void TQueryForm::FindDictionaries() {
  AddDictionaryFiles(findDictionaries(this, shell_.Program.DictionaryFolder(),
                                      shell_.Settings.SourceFolder, openFiles(shell_.Program)));
}

void TQueryForm::RecompileChanged() {
  if (recompileChanged(this, shell_.Program.CompiledSources()).isEmpty()) return;
  LoadDictSet(shell_.StoredDictSetFile());
}
