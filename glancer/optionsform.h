// TOptionsForm: Glancer's settings a user changes: interface language, dictionary set
// file, the two key chords, self-hiding with its delay, morphology. Loads its controls
// from Glancer's settings each time it is shown; OK stores them and says so
// (settingsAccepted), upon which the hint window saves and applies everything at once.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TGlancer;
class TLocaleComboBox;
class TLocalizer;

class TOptionsForm : public QDialog {
  Q_OBJECT

 public:
  // The language box follows localizer.
  TOptionsForm(TGlancer& glancer, TLocalizer* localizer, QWidget* parent = nullptr);

  void LoadControls();
  void Ok();
  void BrowseDictSetFile();
  void BrowseMcr();
  void AboutMcr();
  // The credit for the morphology support.
  static QString AboutMcrText();
  // Its texts again from the localizer.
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
  QCheckBox* ArticleEngineCheck;
  QCheckBox* SpeechCheck;
  QPushButton* AboutMcrButton;
  QLineEdit* McrFileEdit;
  QPushButton* BrowseMcrButton;
  QLabel* OptionsStateLabel;
  QPushButton* OkButton;
  QPushButton* CancelButton;

 signals:
  // Stored; saveDictSet false when the list already went into the set file it came
  // from (a new set file was named).
  void settingsAccepted(bool saveDictSet);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TGlancer& glancer;
  TLocalizer* localizer;
  QString modifiedText;
  QString needRestartText;
};
