// TOptionsForm, the options dialog: each time it is shown it takes a copy of the
// settings (TLexaroShell::OptionsCopy) into its controls, marks itself modified when
// the user changes a setting, and on OK, only when modified, hands the edited copy
// back (TakeOptions).
#pragma once

#include <QDialog>

#include "client/lexarosettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TLexaroShell;
class TLocaleComboBox;

class TOptionsForm : public QDialog {
  Q_OBJECT
 public:
  TOptionsForm(TLexaroShell& shell, QWidget* parent = nullptr);

  bool Modified() const { return modified_; }
  void LoadControls();
  void Apply();

  QTabWidget* Pages;
  QLineEdit *WorkDirEdit, *WikipediaURLEdit;
  QCheckBox* ArticleEngineCheck;
  QCheckBox* SpeechCheck;
  QPushButton *BrowseWorkDirButton, *OkButton, *CancelButton;
  TLocaleComboBox* LocaleCombo;
  QCheckBox *RestoreLastKeyCheck, *RestoreLayoutCheck, *UseKeyHistoryCheck, *WordFormsCheck;
  QSpinBox *QuerySizeSpin, *QueryDelaySpin, *KeyHistorySizeSpin;
  QRadioButton *ImagesRadioButton, *TextRadioButton, *ImagesTextRadioButton;
  QLabel* OptionsStateLabel;

 protected:
  void showEvent(QShowEvent* e) override;
  void accept() override;

 private:
  void markModified();
  TLexaroShell& shell_;
  TLexaroSettings edited_;
  bool modified_ = false;
  bool loading_ = false;
};
