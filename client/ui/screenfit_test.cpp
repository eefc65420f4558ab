// Stored window bounds fitted to the screens.
#include "client/ui/screenfit.h"

#include <QtTest>

#include "client/ui/tests/uitests.h"

namespace {
// A primary screen with a panel at the top, and a second screen to its right.
const QList<QRect> kScreens = {QRect(0, 24, 1024, 744), QRect(1024, 0, 1280, 1024)};
constexpr int kMissing = 16777215;  // what a settings file gives for a missing number
}  // namespace

void ScreenFitTest::fit_data() {
  QTest::addColumn<QRect>("stored");
  QTest::addColumn<QRect>("fitted");
  QTest::newRow("fits: kept") << QRect(530, 192, 311, 319) << QRect(530, 192, 311, 319);
  QTest::newRow("on the second screen: kept")
      << QRect(1500, 100, 400, 300) << QRect(1500, 100, 400, 300);
  QTest::newRow("missing size") << QRect(530, 192, kMissing, kMissing) << QRect(0, 24, 1024, 744);
  QTest::newRow("everything missing")
      << QRect(kMissing, kMissing, kMissing, kMissing) << QRect(0, 24, 1024, 744);
  QTest::newRow("past the right edge: moved in")
      << QRect(900, 300, 300, 200) << QRect(724, 300, 300, 200);
  QTest::newRow("under the panel: moved down")
      << QRect(100, 0, 300, 200) << QRect(100, 24, 300, 200);
  QTest::newRow("where no screen is: onto the primary")
      << QRect(-5000, -5000, 400, 300) << QRect(0, 24, 400, 300);
  QTest::newRow("corner on the primary: fitted there")
      << QRect(900, 100, 1000, 2000) << QRect(24, 24, 1000, 744);
  QTest::newRow("corner on no screen, mostly on the second: fitted there")
      << QRect(1100, -50, 400, 300) << QRect(1100, 0, 400, 300);
  QTest::newRow("no size: the minimum") << QRect(10, 30, -20, 0) << QRect(10, 30, 300, 150);
}

void ScreenFitTest::fit() {
  QFETCH(QRect, stored);
  QFETCH(QRect, fitted);
  QCOMPARE(screenfit::fit(stored, kScreens, QSize(300, 150)), fitted);
  // Fitting what was fitted changes nothing: the saved bounds open the same window.
  QCOMPARE(screenfit::fit(fitted, kScreens, QSize(300, 150)), fitted);
  QCOMPARE(screenfit::fit(stored, {}, QSize(300, 150)), stored);
}
