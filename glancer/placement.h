// Where the hint window goes on the desktop: beside the cursor, snapped to an edge
// while dragged, and kept on the desktop when its stored rectangle is not usable; and
// where its parts stand inside it. Pure: the desktop is given as a size (its origin is
// 0,0).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace placement {

constexpr int kSnap = 10;               // an edge closer than this snaps
constexpr QSize kDesignSize(345, 274);  // the window's designed size
constexpr QSize kMinimumSize(180, 100);
constexpr int kHeaderHeight = 18;
constexpr int kFooterHeight = 19;
constexpr int kButton = 17;  // the header's square buttons
constexpr int kGrip = 16;    // the resize grip in the footer's right corner
constexpr int kListRows = 5;

// The top-left corner for a window of size shown at the cursor: 25 pixels left of it
// and 8 above, pulled back onto the desktop (left and top first, so a window larger
// than the desktop ends at a negative coordinate).
QPoint atCursor(QPoint cursor, QSize window, QSize desktop);

// One coordinate of a dragged window: 0 when newPos is within 9 pixels of the
// desktop's start, desktopSize - size when its far edge is within 9 pixels of the
// desktop's end, else newPos.
int snap(int newPos, int size, int desktopSize);

// A rectangle as stored, any four numbers (a QRect would overflow on some).
struct TBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The stored rectangle where it is usable: each side at least the minimum and no
// larger than the area, the whole window inside the area (the screens' available
// part). A rectangle with a missing value (16777215) or one that does not fit
// becomes the designed size, centred on the area.
QRect keepOnDesktop(TBounds stored, QRect area);
QRect keepOnDesktop(QRect stored, QSize desktop);

// A drag of the header: the window's new top-left corner when the mouse, pressed at
// start, is now at at (both in the header's coordinates), each coordinate snapped to
// the desktop's edges.
QPoint dragTo(QPoint window, QSize size, QPoint at, QPoint start, QSize desktop);

// A drag of the resize grip: the window's new size (its minimum not yet applied).
QSize resizeTo(QSize window, QPoint at, QPoint start);

// The cursor, in the window's coordinates, is outside a window of that size: the
// right and bottom edges still count as inside.
bool outside(QPoint cursor, QSize window);

// The hint window's parts for a window of that size, in the window's coordinates
// (the header's buttons and label and the footer's controls in their panel's). The
// text panel ends above the footer in Stay mode; the key list opens above the footer,
// kListRows rows of rowHeight high when the text panel leaves room for them.
struct THintLayout {
  QRect Panel, Header, DictLabel, Text, Footer, Combo, Edit, Grip, List;
  int HideLeft = 0;  // the Hide button, at the header's right end
};
THintLayout hintLayout(QSize window, bool stay, int rowHeight);

}  // namespace placement
