// The main window's side of the dictionaries on DICT servers: questions go to a thread
// of their own (TRemoteLookup), answers come back to the window's thread.
#include <QStatusBar>

#include "client/ui/codepage.h"
#include "client/ui/messages.h"
#include "lexaro/queryform.h"
#include "lexaro/remotelookup.h"

void TQueryForm::askRemoteKeys(const QString& key) {
  std::vector<TRemoteDict> dicts = TRemoteLookup::activeRemote(State().Dicts);
  // With no active server dictionaries, nothing happens until a lookup object exists. Once remote_
  // exists, the question is sent even with an empty list.
  if (dicts.empty() && !remote_) return;
  // Made on first use, with the timeout from the settings and the window as parent.
  if (!remote_) remote_ = new TRemoteLookup(shell_.Settings.ServerTimeoutMs(), this);
  remote_->askKeys(std::move(dicts), key, State().QuerySize, [this, key](const TRemoteAnswer& a) {
    takeRemoteAnswer(a);
    // Descriptions and failures are always taken. Keys are merged only if the query line still
    // shows the key they were asked for.
    if (a.Keys.empty() || QueryEdit->currentText() != key) return;
    // Merged at their sorted places. The first key stays selected, or the one the user
    // moved to.
    const int row = KeyList->currentRow();
    // A selection is remembered only if it is past the first selectable row. Example: on that
    // first row, the first selectable row is selected again after the merge, wherever the new keys
    // land.
    const QString selected = row > KeyList->firstSelectable() ? KeyList->text(row) : QString();
    std::vector<QString> keys;
    for (const std::string& k : a.Keys) keys.push_back(QString::fromStdString(k));
    KeyList->rows().addKeys(keys);
    const int found = selected.isEmpty() ? -1 : KeyList->rows().findKey(selected);
    KeyList->setCurrentRow(found >= 0 ? found : KeyList->firstSelectable());
    emit keyListRefreshed();
  });
}

void TQueryForm::askRemoteArticles(const QString& key) {
  std::vector<TRemoteDict> dicts = TRemoteLookup::activeRemote(State().Dicts);
  if (dicts.empty() || key.isEmpty()) return;
  if (!remote_) remote_ = new TRemoteLookup(shell_.Settings.ServerTimeoutMs(), this);
  remote_->askArticles(std::move(dicts), key, [this, key](const TRemoteAnswer& a) {
    takeRemoteAnswer(a);
    // Articles are handed to the open cards under the key they were asked for.
    State().OpenedWindows->AddRemoteArticles(key, a.Articles);
  });
}

void TQueryForm::takeRemoteAnswer(const TRemoteAnswer& answer) {
  bool renamed = false;
  // A description only counts as a change when it differs from the one stored, and the bar is
  // rebuilt once for all changes.
  for (const auto& [id, description] : answer.Descriptions) {
    TDictWrapper* w = State().Dicts.Find(id);
    if (w && w->Description != description) {
      w->Description = description;
      renamed = true;
    }
  }
  if (renamed) RebuildDictBar();
  // With no failures, a shown status bar is cleared and hidden. Otherwise only the first failure
  // is shown.
  if (answer.Failures.empty()) {
    if (statusBar()->isVisible()) {
      statusBar()->clearMessage();
      statusBar()->hide();
    }
    return;
  }
  statusBar()->show();
  statusBar()->showMessage(localized("RemoteDictFailed", "A dictionary server did not answer: %1")
                               .arg(QString::fromStdString(answer.Failures.front())));
}
