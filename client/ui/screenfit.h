// Window bounds read from a settings file, fitted to the screens before a window takes
// them: a hand-edited or damaged file (a missing key reads as 16777215) must not open a
// window larger than the desktop or one that stands where no screen is.
//
// The rule: the window goes to the screen whose available area (the desktop less
// panels) holds its top-left corner, else to the one it overlaps most, else to the
// first area given (the primary screen); its
// size is cut to that area and raised to minimum; then it is moved, as little as
// needed, to lie wholly inside the area. Bounds that already fit are kept as they are.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace screenfit {

// bounds fitted to areas (the first is the primary one); bounds unchanged when areas
// is empty.
QRect fit(const QRect& bounds, const QList<QRect>& areas, const QSize& minimum = QSize());

// The available areas of the screens the application has, the primary one first.
QList<QRect> availableAreas();

// fit over availableAreas().
QRect fitToScreens(const QRect& bounds, const QSize& minimum = QSize());

}  // namespace screenfit
