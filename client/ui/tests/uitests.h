// The test classes of client_ui_test; main runs them in one application.
#pragma once

#include <QObject>
#include <QTemporaryDir>

// QTest runs private slots as test functions, in the order they are declared.
class SortedListTest : public QObject {
  Q_OBJECT
 private slots:
  // QTest runs order once for each row that order_data adds; a slot named with _data supplies the
  // rows for the slot of the same name without it.
  void order_data();
  void order();
  void duplicatesIgnoringCase();
  void addAndAssignAgree();
  void listBox();
};

class LocalizerTest : public QObject {
  Q_OBJECT
 private slots:
  // QTest calls init before every test function of this class, not once for the whole class.
  void init();
  void translatesAndGoesBackToEnglish();
  void programTextsSurviveASwitch();
  void languageFileLookup_data();
  void languageFileLookup();
  void messages();
  // pluralForms_data feeds pluralForms row by row, as languageFileLookup_data does
  // languageFileLookup.
  void pluralForms_data();
  void pluralForms();
  void localeIdStored();
  void chooserListsLanguagesWithFiles();

 private:
  QString program() const;
  std::unique_ptr<QTemporaryDir> dir;
};

class ApplicationTest : public QObject {
  Q_OBJECT
 private slots:
  void exceptionsReachTheHandler();
  // The rows of fileDialogFilters come from fileDialogFilters_data.
  void fileDialogFilters_data();
  void fileDialogFilters();
  void scriptedFileDialogs();
  void codePages();
};

class AboutFormTest : public QObject {
  Q_OBJECT
 private slots:
  void controlsAndTexts();
  void closesByOkAndByClick();
  void infoAndMail();
  void infoRefusesWhatIsNotOurs();
  void waderGradient();
};

class ScreenFitTest : public QObject {
  Q_OBJECT
 private slots:
  // fit runs once for each row of fit_data.
  void fit_data();
  void fit();
};

// Runs last: once a signal has come, the application stays on its way out.
class EndBySignalTest : public QObject {
  Q_OBJECT
 private slots:
  void signalClosesModalBoxesAndEnds();
};
