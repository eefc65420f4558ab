/*
 * Holds Glancer's message boxes as function-local statics behind replaceable std::function
 * objects, and builds the text of the box for dictionaries that could not be opened. messageBox
 * and removeBox return references, so assigning to them changes what every later call shows.
 * askRemoveNotOpened builds its text with notOpenedText and shows it through removeBox.
 */
#include "glancer/messages.h"

#include <QMessageBox>
#include <QPushButton>

#include "client/ui/localizer.h"

namespace glancermessages {

TMessageBox& messageBox() {
  static TMessageBox box = [](QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::information(parent, caption, text);
  };
  return box;
}

TRemoveBox& removeBox() {
  static TRemoveBox box = [](QWidget* parent, const QString& caption, const QString& text) {
    // Keep is both the default and the escape button, so Enter, Esc or closing the box all answer
    // Keep; only a click on Remove returns true.
    QMessageBox m(QMessageBox::Critical, caption, text, QMessageBox::NoButton, parent);
    QPushButton* keep = m.addButton(message("KeepButton", "Keep"), QMessageBox::RejectRole);
    QPushButton* remove =
        m.addButton(message("RemoveButton", "Remove"), QMessageBox::DestructiveRole);
    m.setDefaultButton(keep);
    m.setEscapeButton(keep);
    m.exec();
    return m.clickedButton() == remove;
  };
  return box;
}

QString message(const char* key, const char* english) {
  // With no localizer instance, the English text is returned as given.
  const TLocalizer* l = TLocalizer::instance();
  return l ? l->message(key, english) : QString(english);
}

QString notOpenedText(const QStringList& files) {
  // Example: 25 files name the first 20, followed by a line "... and 5 more".
  QStringList shown = files.mid(0, kListed);
  if (files.size() > kListed) {
    shown << message("DictsNotOpenedMore", "... and %1 more").arg(files.size() - kListed);
  }
  return message("DictsNotOpened",
                 "Unable to open these dictionaries of the set (missing, not index files, "
                 "or damaged):\n%1\n\nKeep them in the set, to open once the files are back, "
                 "or remove them from it?")
      .arg(shown.join('\n'));
}

bool askRemoveNotOpened(QWidget* parent, const QStringList& files) {
  if (files.isEmpty()) return false;
  return removeBox()(parent, message("Error", "Error"), notOpenedText(files));
}

QString aboutMcrText() {
  return message(
      "AboutMCR",
      "Morphology by Hunspell, with the irregular forms of WordNet (Princeton University).");
}

}  // namespace glancermessages
