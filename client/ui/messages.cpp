/*
 * Implements the message boxes with QMessageBox, and the interface texts built on the localizer.
 * TMessages::current returns the object last given to setCurrent, or else a function-local default
 * instance, so callers that always go through current() can be answered by a replacement.
 * localized and localizedCount fall back to the built-in English when no TLocalizer instance
 * exists. The remaining functions compose the texts for damaged settings files, dictionary set
 * files and dictionaries that could not be opened; the last asks through current().choose.
 */
#include "client/ui/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "client/ui/localizer.h"

namespace {

// ordinary is the instance used when nothing was set; chosen is not owned here, so the object
// passed to setCurrent must outlive its use or be reset with nullptr.
struct TCurrent {
  TMessages ordinary;
  TMessages* chosen = nullptr;
};

TCurrent& chosen() {
  // Function-local static, created on first call, so no global construction order is involved.
  static TCurrent c;
  return c;
}

}  // namespace

void TMessages::error(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::critical(parent, caption, text);
}

void TMessages::information(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::information(parent, caption, text);
}

int TMessages::choose(QWidget* parent, const QString& caption, const QString& text,
                      const QStringList& buttons, int defaultButton) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, parent);
  QList<QAbstractButton*> made;
  for (int i = 0; i < buttons.size(); ++i) {
    // The default button gets AcceptRole and every other button DestructiveRole; the roles only
    // place the buttons, because the answer is read from clickedButton below.
    made << box.addButton(
        buttons[i], i == defaultButton ? QMessageBox::AcceptRole : QMessageBox::DestructiveRole);
  }
  // An out-of-range defaultButton, such as -1, sets neither a default nor an escape button.
  if (defaultButton >= 0 && defaultButton < made.size()) {
    box.setDefaultButton(qobject_cast<QPushButton*>(made[defaultButton]));
    box.setEscapeButton(made[defaultButton]);
  }
  box.exec();
  // When the box is closed without any of these buttons, clickedButton matches none of them and
  // indexOf gives -1. Example: buttons {Keep, Remove} with default 0, closed by the title bar,
  // returns 0.
  const int chosen = int(made.indexOf(box.clickedButton()));
  return chosen < 0 ? defaultButton : chosen;
}

void TMessages::plain(QWidget* parent, const QString& text) {
  information(parent, QApplication::applicationName(), text);
}

TMessages& TMessages::current() {
  TCurrent& c = chosen();
  return c.chosen ? *c.chosen : c.ordinary;
}

void TMessages::setCurrent(TMessages* messages) { chosen().chosen = messages; }

QString localized(const char* key, const char* english) {
  const TLocalizer* localizer = TLocalizer::instance();
  QString text = localizer ? localizer->message(key, english) : QString(english);
  // The two characters backslash and n become a line break, in the English text as well as in a
  // translation.
  return text.replace("\\n", "\n");
}

QString localizedCount(const char* key, int n, const char* english) {
  const TLocalizer* localizer = TLocalizer::instance();
  // Without a localizer the English one|other forms are chosen by n alone.
  return localizer ? localizer->plural(key, n, english)
                   : TLocalizer::englishPlural(n, QString::fromUtf8(english));
}

QString setAsideText(const QString& path, const QString& setAsideAs) {
  // An empty setAsideAs means the file stayed where it was.
  if (setAsideAs.isEmpty()) {
    return localized("SettingsDamagedKept",
                     "The settings file %1 is damaged and could not be set aside. The default "
                     "settings are used and will not be saved.")
        .arg(path);
  }
  return localized("SettingsDamaged",
                   "The settings file %1 was damaged. It was set aside as %2 and the default "
                   "settings are used.")
      .arg(path, setAsideAs);
}

QString notASetText(const QString& path) {
  return localized("NotADictSet", "Not a dictionary set file: %1\nNothing was changed.").arg(path);
}

QString setMissingText(const QString& path) {
  // The path is appended to the text rather than put in through %1.
  return localized("DictSetMissing", "Dictionary set file doesn't exist: ") + path;
}

QString screenful(const QStringList& names) {
  // Example: 25 names give the first 20, one per line, then "... and 5 more".
  if (names.size() <= kNamesShown) return names.join('\n');
  return names.mid(0, kNamesShown).join('\n') + '\n' +
         localized("AndMore", "... and %1 more").arg(names.size() - kNamesShown);
}

bool askRemoveNotOpened(QWidget* parent, const QString& caption, const QStringList& files) {
  // Returns false without showing anything when there is nothing to ask about.
  if (files.isEmpty()) return false;
  // Kept, they open once their files are back; removed, nobody is asked again.
  enum { kKeep, kRemove };
  const QString text =
      localized("DictsNotOpened",
                "Unable to open these dictionaries of the set (missing, not index files, or "
                "damaged):\n%1\nKeep them in the set to have them open once the files are back, "
                "or remove them from the set.")
          .arg(screenful(files));
  // Only index 1 (Remove) gives true; Enter, Esc or closing the box yields kKeep, so those change
  // nothing.
  return TMessages::current().choose(
             parent, caption, text,
             {localized("KeepButton", "Keep"), localized("RemoveButton", "Remove")},
             kKeep) == kRemove;
}
