/*
 * Fills a combo box with English plus one entry per language file the localizer finds, each
 * carrying its locale id as item data, and selects the entry whose file the localizer uses now.
 * The list is rebuilt at construction and on every show. A user's activation hands the entry's id
 * to the localizer and retranslates all windows, while list rebuilding and selection run under a
 * signal blocker.
 */
#include "client/ui/localecombobox.h"

#include <QSet>

#include "client/ui/localeids.h"
#include "client/ui/localizer.h"

namespace {

QString languageName(const TLocaleId& e) {
  QString name = QLocale(e.language, e.territory).nativeLanguageName();
  if (name.isEmpty()) name = QLocale::languageToString(e.language);
  // Only the first letter is raised, since some native names start in lower case ("русский" →
  // "Русский").
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name;
}

}  // namespace

TLocaleComboBox::TLocaleComboBox(QWidget* parent, TLocalizer* l)
    : QComboBox(parent), localizer(l ? l : TLocalizer::instance()) {
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(this, &QComboBox::activated, this, &TLocaleComboBox::choose);
  refresh();
}

void TLocaleComboBox::refresh() {
  // Keeps clear() and addItem() from emitting index changes while the list is rebuilt.
  const QSignalBlocker block(this);
  clear();
  addItem(QStringLiteral("English"), englishLocaleId);
  if (localizer) {
    // One entry a file: the first locale of a language that reaches it (ENU before ENG,
    // a two-letter file once for all its locales).
    QSet<QString> files;
    for (const TLocaleId& e : knownLocaleIds()) {
      if (e.id == englishLocaleId) continue;
      const QString file = localizer->languageFileFor(e.id);
      if (file.isEmpty() || files.contains(file)) continue;
      files.insert(file);
      addItem(languageName(e), e.id);
    }
  }
  selectCurrent();
}

int TLocaleComboBox::selectedLocaleId() const {
  return currentIndex() < 0 ? -1 : currentData().toInt();
}

void TLocaleComboBox::selectCurrent() {
  if (!localizer) return;
  const QSignalBlocker block(this);
  const QString file = localizer->languageFile();
  int at = 0;  // English when no language file is in use
  // Entry 0 is English; at stays 0 when no file is in use or no entry's file matches the one in
  // use.
  for (int i = 1; i < count() && !file.isEmpty(); ++i)
    if (localizer->languageFileFor(itemData(i).toInt()) == file) at = i;
  setCurrentIndex(at);
}

void TLocaleComboBox::showEvent(QShowEvent* event) {
  refresh();
  QComboBox::showEvent(event);
}

void TLocaleComboBox::choose(int index) {
  if (!localizer || index < 0) return;
  localizer->setLocaleId(itemData(index).toInt());
  localizer->translateAll();
}
