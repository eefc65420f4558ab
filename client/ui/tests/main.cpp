// Runs every test class of client/ui in one application (offscreen).
#include <QtTest>

#include "client/ui/application.h"
#include "client/ui/tests/uitests.h"

// Each class runs whatever the classes before it did. EndBySignalTest stays last, as its header
// comment requires.
int main(int argc, char** argv) {
  TApplication app(argc, argv);
  int failed = 0;
  SortedListTest sortedList;
  LocalizerTest localizer;
  ApplicationTest application;
  AboutFormTest about;
  ScreenFitTest screenFit;
  EndBySignalTest end;
  for (QObject* test : std::initializer_list<QObject*>{&sortedList, &localizer, &application,
                                                       &about, &screenFit, &end})
    failed += QTest::qExec(test, argc, argv) != 0;
  // This is the number of classes that had failures, so it is 0 only when every class passed.
  return failed;
}
