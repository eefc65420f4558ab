// TLocaleComboBox: the interface language chooser. It lists English (built in) and every
// language for which a language file of the program exists (TLocalizer::languageFileFor),
// each under its own name, and shows the localizer's language. Choosing an entry
// switches the program's language at once: the localizer takes the entry's locale id and
// translates all open windows.
#pragma once

#include <QComboBox>

class TLocalizer;

class TLocaleComboBox : public QComboBox {
  Q_OBJECT
 public:
  // Works with localizer, or with TLocalizer::instance() when null.
  explicit TLocaleComboBox(QWidget* parent = nullptr, TLocalizer* localizer = nullptr);

  // Lists the languages again (the files may have changed) and selects the current one.
  void refresh();
  // The locale id of the selected entry, -1 when none.
  int selectedLocaleId() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void choose(int index);
  void selectCurrent();

  TLocalizer* localizer;
};
