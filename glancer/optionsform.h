// TOptionsForm: Glancer's settings a user changes: interface language, dictionary set
// file, the two key chords, self-hiding with its delay, morphology. Made last at
// start (its making runs the hint window's start-up); loads its controls from the
// settings each time it is shown; OK stores, saves and applies everything at once.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TLocaleComboBox;
class THintForm;

class TOptionsForm : public QDialog {
  Q_OBJECT

 public:
  // Runs hint->StartUp().
  explicit TOptionsForm(THintForm* hint, QWidget* parent = nullptr);

  void LoadControls();
  void Ok();
  void BrowseDictSetFile();
  void BrowseMcr();
  void AboutMcr();
  // The texts the hint window fetches for this dialog.
  void TranslateTexts();

  QTabWidget* Pages;
  TLocaleComboBox* LocaleCombo;
  QLineEdit* DictSetFileEdit;
  QPushButton* BrowseDictSetFileButton;
  QCheckBox* CtrlInsInsCheck;
  QCheckBox* CtrlCCCheck;
  QCheckBox* HideGlancerCheck;
  QSpinBox* HideTimeoutSpin;
  QCheckBox* MorfoCheck;
  QPushButton* AboutMcrButton;
  QLineEdit* McrFileEdit;
  QPushButton* BrowseMcrButton;
  QLabel* OptionsStateLabel;
  QPushButton* OkButton;
  QPushButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  THintForm* hint;
  QString modifiedText;
  QString needRestartText;
};
