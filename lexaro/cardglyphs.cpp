/*
 * Builds each card icon by running a paint function over 16-unit canvases at two pixel ratios.
 * Colours come from the application palette at the moment an icon is made, so icons made later
 * follow a changed palette while existing ones keep theirs.
 */
#include "lexaro/cardglyphs.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <functional>

namespace cardglyphs {
namespace {

// One 16×16 pixmap at ratio 1 and one 32×32 at ratio 2, so paint always draws in 16-unit logical
// coordinates and the icon can pick the sharper pixmap on dense screens.
QIcon drawn(const std::function<void(QPainter&)>& paint) {
  QIcon icon;
  for (int scale : {1, 2}) {
    QPixmap pm(16 * scale, 16 * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // The painter is ended before the pixmap goes into the icon, so the icon gets the finished
    // drawing.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

QColor ink() { return QApplication::palette().color(QPalette::ButtonText); }

QIcon dot(QColor fill) {
  return drawn([fill](QPainter& p) {
    // The outline is the fill darkened by factor 140; the half-pixel origin puts the 1-pixel pen
    // on pixel centres.
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
  });
}

}  // namespace

QList<QIcon> wikiImages() {
  QIcon w = drawn([](QPainter& p) {
    QFont f("DejaVu Serif");
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink());
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "W");
  });
  QIcon stop = drawn([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc0, 0x39, 0x2b));
    p.drawRoundedRect(QRectF(3, 3, 10, 10), 2, 2);
  });
  return {w, stop, dot(QColor(0xe6, 0xa1, 0x17)), dot(QColor(0x2e, 0xa0, 0x43))};
}

QIcon pin() {
  return drawn([](QPainter& p) {
    p.setPen(QPen(ink(), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(ink());
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawLine(QPointF(4, 8.5), QPointF(12, 8.5));
    p.drawLine(QPointF(8, 8.5), QPointF(8, 15));
  });
}

QIcon first() {
  return drawn([](QPainter& p) {
    p.setPen(QPen(ink(), 1.6));
    p.drawLine(QPointF(4, 3), QPointF(4, 13));
    QPainterPath tri;
    tri.moveTo(13, 3);
    tri.lineTo(6, 8);
    tri.lineTo(13, 13);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink());
    p.drawPath(tri);
  });
}

QIcon nextLocation() {
  return drawn([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink());
    for (qreal x : {3.0, 8.5}) {
      QPainterPath tri;
      tri.moveTo(x, 3);
      tri.lineTo(x + 5.5, 8);
      tri.lineTo(x, 13);
      tri.closeSubpath();
      p.drawPath(tri);
    }
  });
}

QIcon speaker() {
  return drawn([](QPainter& p) {
    QPainterPath body;
    body.moveTo(2, 6);
    body.lineTo(5, 6);
    body.lineTo(9, 2.5);
    body.lineTo(9, 13.5);
    body.lineTo(5, 10);
    body.lineTo(2, 10);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink());
    p.drawPath(body);
    p.setPen(QPen(ink(), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: a start of -60° with a 120° span, so both waves
    // open to the right of the cone.
    p.drawArc(QRectF(7.5, 5, 5, 6), -60 * 16, 120 * 16);
    p.drawArc(QRectF(7, 2.5, 8, 11), -60 * 16, 120 * 16);
  });
}

}  // namespace cardglyphs
