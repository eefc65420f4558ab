/*
 * Places a stored window rectangle on the screens. fit chooses one area, clamps the size between
 * the minimum and that area, and then clamps the position so that the window lies inside it. The
 * arithmetic goes through 64-bit values because stored numbers may be as large as an int holds,
 * where left plus width would overflow an int. availableAreas collects each screen's available
 * geometry with the primary screen first; fit falls back to that first area.
 */
#include "client/ui/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace screenfit {

namespace {

// Overlap in pixels, in 64 bits: stored sizes may be as large as an int goes.
long long overlap(const QRect& a, const QRect& b) {
  const long long left = std::max<long long>(a.left(), b.left());
  const long long top = std::max<long long>(a.top(), b.top());
  const long long right =
      std::min<long long>(a.left() + (long long)a.width(), b.left() + (long long)b.width());
  const long long bottom =
      std::min<long long>(a.top() + (long long)a.height(), b.top() + (long long)b.height());
  // Rectangles that do not intersect, or only touch, count as 0.
  return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

int clampInt(long long v, long long low, long long high) {
  return int(std::max(low, std::min(v, high)));
}

}  // namespace

QRect fit(const QRect& bounds, const QList<QRect>& areas, const QSize& minimum) {
  // With no areas the bounds are returned unchanged, size included.
  if (areas.isEmpty()) return bounds;
  // The screen of the top-left corner, where the window was put; else the one it
  // overlaps most; else the primary one.
  QRect area = areas.first();
  auto corner = std::find_if(areas.begin(), areas.end(),
                             [&](const QRect& a) { return a.contains(bounds.topLeft()); });
  if (corner != areas.end()) {
    area = *corner;
  } else {
    // best starts at 0, so only a positive overlap replaces the first (primary) area.
    long long best = 0;
    for (const QRect& a : areas) {
      const long long o = overlap(bounds, a);
      if (o > best) {
        best = o;
        area = a;
      }
    }
  }
  // The minimum is at least 1 and at most the area. Example: a minimum width of 300 in an area
  // 1024 wide stays 300; a zero or negative minimum becomes 1.
  const int minWidth = std::min(std::max(minimum.width(), 1), area.width());
  const int minHeight = std::min(std::max(minimum.height(), 1), area.height());
  // Example: a stored width of 16777215 in an area 1024 wide becomes 1024; a width of -20 with a
  // minimum of 300 becomes 300.
  const int width = clampInt(bounds.width(), minWidth, area.width());
  const int height = clampInt(bounds.height(), minHeight, area.height());
  // The highest left that still fits is area.left + area.width - width. Example: area (0, 24,
  // 1024, 744) and width 300 allow left up to 724, so a stored left of 900 becomes 724.
  const int left =
      clampInt(bounds.left(), area.left(), (long long)area.left() + area.width() - width);
  const int top =
      clampInt(bounds.top(), area.top(), (long long)area.top() + area.height() - height);
  return QRect(left, top, width, height);
}

QList<QRect> availableAreas() {
  QList<QRect> areas;
  if (QScreen* primary = QGuiApplication::primaryScreen()) areas << primary->availableGeometry();
  for (QScreen* s : QGuiApplication::screens()) {
    // The primary screen was added first, so it is skipped here to avoid listing it twice.
    if (s != QGuiApplication::primaryScreen()) areas << s->availableGeometry();
  }
  return areas;
}

QRect fitToScreens(const QRect& bounds, const QSize& minimum) {
  return fit(bounds, availableAreas(), minimum);
}

}  // namespace screenfit
