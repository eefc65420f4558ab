/*
 * Declares the query form's Qt Test case; the test runner calls each private slot below as one
 * test, in the order declared.
 */
#pragma once

#include <QObject>

/* Q_OBJECT is needed so that moc records these private slots, which is how Qt Test finds and runs
   them. */
class TQueryFormTest : public QObject {
  Q_OBJECT
 private slots:
  void firstStart();
  /* Qt Test calls a slot ending in _data before the test of the same name, then runs that test
     once for each row it adds. */
  void cuts_data();
  void cuts();
  void foreignWorkDir();
  void damagedSettingsFile_data();
  void damagedSettingsFile();
  void failStartWithoutReader();
  void typingRefreshesOnceForTheFinalText();
  void noDelayRefreshesAtOnce();
  void sortedListWithoutCaseDuplicates();
  void navigationKeys();
  void historyThroughOpenCard();
  void typedTextStaysAsTyped();
  void barClicksAndContextMenu();
  void moveAndClose();
  void closeAllEmptiesTheSet();
  void setLoadSaveAndMenu();
  void fulltextSwitch();
  void formsAndMiss_data();
  void formsAndMiss();
  void suggestions_data();
  void suggestions();
  void staleSuggestionNeverShown();
  void formsSwitchedOff();
  void informationOnInactiveDictionary();
  void optionsOkAndCancel();
  void cardZoomAndPageKept();
  void exceptionRecorded();
  void exitPaths();
  void sessionSaveOnDiskAtOnce();
  void badSetFile();
  void damagedDictionaryInSet();
  void notOpenedKeepOrRemove();
  void storedBoundsFitTheScreen();
  void defaultWindowFitsTheScreen();
  void unwritableSettings();
  void russianLanguageFile();
  void wholeInRussian();
  void wikipediaFollowsTheLanguage_data();
  void wikipediaFollowsTheLanguage();
};
