/*
 * Pure geometry for the hint window: where it pops up beside the cursor, how stored bounds are
 * fitted to the screen, dragging with edge snapping, resizing from the grip, and the child
 * rectangles for a given window size. Every function works only on the values passed in and keeps
 * no state.
 */
#include "glancer/placement.h"

#include <algorithm>
#include <cstdlib>

namespace placement {

// Puts the window 25 pixels left of and 8 above the cursor, then pulls it back inside the desktop.
// E.g. cursor (10,5) gives (0,0); on a 1000-wide desktop, a 300-wide window at cursor x 900 gets
// left 700.
QPoint atCursor(QPoint cursor, QSize window, QSize desktop) {
  int left = cursor.x() - 25;
  if (left < 0) left = 0;
  if (left + window.width() > desktop.width()) left = desktop.width() - window.width();
  int top = cursor.y() - 8;
  if (top < 0) top = 0;
  if (top + window.height() > desktop.height()) top = desktop.height() - window.height();
  return {left, top};
}

// A position within kSnap of the near edge becomes 0, and one within kSnap of the far edge is set
// flush with it; the near edge wins when both hold. Because abs is used, a position slightly past
// an edge also snaps.
int snap(int newPos, int size, int desktopSize) {
  if (std::abs(newPos) < kSnap) return 0;
  if (std::abs(desktopSize - (newPos + size)) < kSnap) return desktopSize - size;
  return newPos;
}

QRect keepOnDesktop(TBounds stored, QRect area) {
  constexpr int kMissing = 16777215;
  const bool missing = stored.Left == kMissing || stored.Top == kMissing ||
                       stored.Width == kMissing || stored.Height == kMissing;
  const bool fits = stored.Width >= kMinimumSize.width() &&
                    stored.Height >= kMinimumSize.height() && stored.Width <= area.width() &&
                    stored.Height <= area.height();
  // Any field equal to kMissing, or a size below the minimum or above the area, is treated alike:
  // the design size is shrunk to the area, grown to the minimum, and centred.
  if (missing || !fits) {
    QSize size = kDesignSize.boundedTo(area.size()).expandedTo(kMinimumSize);
    return {area.left() + (area.width() - size.width()) / 2,
            area.top() + (area.height() - size.height()) / 2, size.width(), size.height()};
  }
  // A stored rectangle that fits is only moved, never resized. Clamp needs its low bound at or
  // below its high one, which the fits test guarantees.
  const int left = std::clamp(stored.Left, area.left(), area.left() + area.width() - stored.Width);
  const int top = std::clamp(stored.Top, area.top(), area.top() + area.height() - stored.Height);
  return {left, top, stored.Width, stored.Height};
}

QRect keepOnDesktop(QRect stored, QSize desktop) {
  return keepOnDesktop(TBounds{stored.left(), stored.top(), stored.width(), stored.height()},
                       QRect(QPoint(0, 0), desktop));
}

QPoint dragTo(QPoint window, QSize size, QPoint at, QPoint start, QSize desktop) {
  return {snap(window.x() + at.x() - start.x(), size.width(), desktop.width()),
          snap(window.y() + at.y() - start.y(), size.height(), desktop.height())};
}

QSize resizeTo(QSize window, QPoint at, QPoint start) {
  return {at.x() + window.width() - start.x(), at.y() + window.height() - start.y()};
}

// Coordinates are relative to the window. The right and bottom edges count as inside, e.g. x equal
// to the width.
bool outside(QPoint cursor, QSize window) {
  return cursor.x() < 0 || cursor.y() < 0 || cursor.x() > window.width() ||
         cursor.y() > window.height();
}

// Lays the window out inside a 1-pixel frame. The text runs from under the header down to the
// footer in Stay mode, or to the bottom border otherwise. The key list sits just above the footer:
// kListRows rows plus 4 pixels, never taller than the space between header and footer. DictLabel
// is relative to Header; Combo, Edit and Grip are relative to Footer.
THintLayout hintLayout(QSize window, bool stay, int rowHeight) {
  const int w = window.width(), h = window.height();
  const int inner = w - 2;
  const int textTop = 1 + kHeaderHeight;
  const int footerTop = h - 1 - kFooterHeight;
  const int listHeight = std::min(kListRows * rowHeight + 4, std::max(0, footerTop - textTop));
  THintLayout l;
  l.Panel = QRect(0, 0, w, h);
  l.Header = QRect(1, 1, inner, kHeaderHeight);
  l.HideLeft = inner - kButton;
  l.DictLabel = QRect(74, 0, std::max(0, inner - kButton - 74), kButton);
  l.Text = QRect(1, textTop, inner, (stay ? footerTop : h - 1) - textTop);
  l.Footer = QRect(1, footerTop, inner, kFooterHeight);
  l.Combo = QRect(0, 0, inner - kGrip, kFooterHeight);
  l.Edit = QRect(0, 0, std::max(0, inner - kGrip - 18), kFooterHeight);
  l.Grip = QRect(inner - kGrip, (kFooterHeight - kGrip) / 2, kGrip, kGrip);
  l.List = QRect(1, footerTop - listHeight, inner - kGrip, listHeight);
  return l;
}

}  // namespace placement
