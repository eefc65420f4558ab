// Where the hint window goes on the desktop: beside the cursor, snapped to an edge
// while dragged, and kept on the desktop when its stored rectangle is not usable.
// Pure: the desktop is given as a size (its origin is 0,0).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace placement {

constexpr int kSnap = 10;               // an edge closer than this snaps
constexpr QSize kDesignSize(345, 274);  // the window's designed size
constexpr QSize kMinimumSize(180, 100);

// The top-left corner for a window of size shown at the cursor: 25 pixels left of it
// and 8 above, pulled back onto the desktop (left and top first, so a window larger
// than the desktop ends at a negative coordinate).
QPoint atCursor(QPoint cursor, QSize window, QSize desktop);

// One coordinate of a dragged window: 0 when newPos is within 9 pixels of the
// desktop's start, desktopSize - size when its far edge is within 9 pixels of the
// desktop's end, else newPos.
int snap(int newPos, int size, int desktopSize);

// The stored rectangle where it is usable: each side at least the minimum and no
// larger than the desktop, the whole window on the desktop. A rectangle with a
// missing value (16777215) or one that does not fit becomes the designed size,
// centred on the desktop.
QRect keepOnDesktop(QRect stored, QSize desktop);

}  // namespace placement
