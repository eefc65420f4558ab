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

}  // namespace placement
