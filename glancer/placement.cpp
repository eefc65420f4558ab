#include "glancer/placement.h"

#include <algorithm>
#include <cstdlib>

namespace placement {

QPoint atCursor(QPoint cursor, QSize window, QSize desktop) {
  int left = cursor.x() - 25;
  if (left < 0) left = 0;
  if (left + window.width() > desktop.width()) left = desktop.width() - window.width();
  int top = cursor.y() - 8;
  if (top < 0) top = 0;
  if (top + window.height() > desktop.height()) top = desktop.height() - window.height();
  return {left, top};
}

int snap(int newPos, int size, int desktopSize) {
  if (std::abs(newPos) < kSnap) return 0;
  if (std::abs(desktopSize - (newPos + size)) < kSnap) return desktopSize - size;
  return newPos;
}

QRect keepOnDesktop(QRect stored, QSize desktop) {
  constexpr int kMissing = 16777215;
  const bool missing = stored.left() == kMissing || stored.top() == kMissing ||
                       stored.width() == kMissing || stored.height() == kMissing;
  const bool fits = stored.width() >= kMinimumSize.width() &&
                    stored.height() >= kMinimumSize.height() && stored.width() <= desktop.width() &&
                    stored.height() <= desktop.height();
  if (missing || !fits) {
    QSize size = kDesignSize.boundedTo(desktop).expandedTo(kMinimumSize);
    return {(desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2,
            size.width(), size.height()};
  }
  int left = std::clamp(stored.left(), 0, desktop.width() - stored.width());
  int top = std::clamp(stored.top(), 0, desktop.height() - stored.height());
  return {left, top, stored.width(), stored.height()};
}

QPoint dragTo(QPoint window, QSize size, QPoint at, QPoint start, QSize desktop) {
  return {snap(window.x() + at.x() - start.x(), size.width(), desktop.width()),
          snap(window.y() + at.y() - start.y(), size.height(), desktop.height())};
}

QSize resizeTo(QSize window, QPoint at, QPoint start) {
  return {at.x() + window.width() - start.x(), at.y() + window.height() - start.y()};
}

bool outside(QPoint cursor, QSize window) {
  return cursor.x() < 0 || cursor.y() < 0 || cursor.x() > window.width() ||
         cursor.y() > window.height();
}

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
