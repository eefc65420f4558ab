/*
 * Paints a widget in horizontal bands of solid colour, from one colour at the top to another at
 * the bottom. Each setter clamps its input and calls update, so the next paintEvent uses the new
 * values. paintEvent asks colorAt for one colour per band.
 */
#include "client/ui/wader.h"

#include <QPainter>
#include <algorithm>

// paintEvent fills every pixel row, so Qt need not clear the background first.
TWader::TWader(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

QColor TWader::fromColorValue(int value) {
  // The low byte is red, the next is green and the third is blue. The top byte is ignored.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void TWader::setColors(const QColor& f, const QColor& t) {
  from = f;
  to = t;
  update();
}

void TWader::setSteps(int steps) {
  bands = std::max(1, steps);
  update();
}

void TWader::setMiddle(int percent) {
  mid = std::clamp(percent, 1, 99);
  update();
}

QColor TWader::colorAt(double y) const {
  y = std::clamp(y, 0.0, 1.0);
  // Piecewise linear: half the way at mid percent of the height.
  const double m = mid / 100.0;
  // Example: with mid 25, y 0.25 gives t 0.5, and y 0.625 gives 0.5 + 0.5 × 0.375 / 0.75 = 0.75.
  const double t = y <= m ? 0.5 * y / m : 0.5 + 0.5 * (y - m) / (1.0 - m);
  auto mix = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

void TWader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = height();
  // There are never more bands than pixel rows. At height 100 with 256 bands, n is 100. Band i
  // takes colorAt(i/(n-1)), so the first band is from and the last is to.
  const int n = std::min(bands, std::max(1, h));
  for (int i = 0; i < n; ++i) {
    const int top = h * i / n;
    const int bottom = h * (i + 1) / n;
    p.fillRect(0, top, width(), bottom - top, colorAt(n == 1 ? 0.0 : double(i) / (n - 1)));
  }
}
