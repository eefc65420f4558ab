/*
 * Draws the hint window's button pictures, its resize grip and the tray icon at run time with
 * QPainter, each onto a transparent square pixmap that is then wrapped in a QIcon. icon picks a
 * 16-pixel canvas for the grip and an 11-pixel one for every other glyph, sets a dark pen and
 * brush, and draws one shape per glyph. trayIcon paints the same card-and-lens picture at five
 * sizes, scaling one 16-pixel design, so the icon can offer the size a tray asks for. Neither
 * function keeps state between calls.
 */
#include "glancer/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace glyphs {

namespace {

// A new QPixmap's contents are undefined, so the fill is what leaves everything outside the drawn
// shapes see-through.
QPixmap canvas(int size) {
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  return p;
}

}  // namespace

QIcon icon(TGlyph glyph) {
  const int s = glyph == TGlyph::Grip ? 16 : 11;
  QPixmap pix = canvas(s);
  QPainter p(&pix);
  // Menu and Grip use only whole-pixel rectangles and lines, which stay sharp without
  // antialiasing; the curved and slanted glyphs are smoothed.
  p.setRenderHint(QPainter::Antialiasing, glyph != TGlyph::Menu && glyph != TGlyph::Grip);
  const QColor ink(40, 40, 40);
  p.setPen(QPen(ink, 1.5));
  p.setBrush(ink);
  switch (glyph) {
    case TGlyph::Menu:
      p.setPen(Qt::NoPen);
      // Three one-pixel bars, nine wide from x 1, at rows 2, 5 and 8; with no pen only the brush
      // fills them.
      for (int y : {2, 5, 8}) p.drawRect(1, y, 9, 1);
      break;
    case TGlyph::Stay:  // a drawing pin
      p.drawEllipse(QPointF(5.5, 3.5), 2.5, 2.5);
      p.drawLine(QPointF(2, 6.5), QPointF(9, 6.5));
      p.drawLine(QPointF(5.5, 6.5), QPointF(5.5, 10.5));
      break;
    case TGlyph::First: {
      p.drawLine(QPointF(2, 1.5), QPointF(2, 9.5));
      QPainterPath tri;
      tri.moveTo(9.5, 1.5);
      tri.lineTo(3.5, 5.5);
      tri.lineTo(9.5, 9.5);
      tri.closeSubpath();
      p.setPen(Qt::NoPen);
      p.drawPath(tri);
      break;
    }
    case TGlyph::Next: {
      QPainterPath tri;
      tri.moveTo(2.5, 1.5);
      tri.lineTo(8.5, 5.5);
      tri.lineTo(2.5, 9.5);
      tri.closeSubpath();
      p.setPen(Qt::NoPen);
      p.drawPath(tri);
      break;
    }
    case TGlyph::Back: {  // an arrow pointing left
      p.drawLine(QPointF(3, 5.5), QPointF(9.5, 5.5));
      QPainterPath head;
      head.moveTo(1.5, 5.5);
      head.lineTo(5.5, 2);
      head.lineTo(5.5, 9);
      head.closeSubpath();
      p.setPen(Qt::NoPen);
      p.drawPath(head);
      break;
    }
    case TGlyph::Speaker: {  // a loudspeaker with a sound wave
      QPainterPath body;
      body.moveTo(1, 4);
      body.lineTo(3, 4);
      body.lineTo(6, 1.5);
      body.lineTo(6, 9.5);
      body.lineTo(3, 7);
      body.lineTo(1, 7);
      body.closeSubpath();
      p.setPen(Qt::NoPen);
      p.drawPath(body);
      p.setPen(QPen(ink, 1.1));
      p.setBrush(Qt::NoBrush);
      // Arc angles are in sixteenths of a degree: starting at -60° and spanning 120° gives the
      // right-hand curve facing away from the speaker body.
      p.drawArc(QRectF(5, 3, 4, 5), -60 * 16, 120 * 16);
      p.drawArc(QRectF(5, 1, 5.5, 9), -60 * 16, 120 * 16);
      break;
    }
    case TGlyph::Hide:
      p.drawLine(QPointF(2, 2), QPointF(9, 9));
      p.drawLine(QPointF(9, 2), QPointF(2, 9));
      break;
    case TGlyph::Grip:
      p.setPen(QPen(QColor(120, 120, 120), 1));
      for (int i = 0; i < 3; ++i) {
        // o is 4, 8 and 12, giving three parallel diagonals, each running from (o, 15) to (15, o)
        // in the bottom-right corner.
        const int o = 4 + i * 4;
        p.drawLine(o, 15, 15, o);
      }
      break;
  }
  return QIcon(pix);
}

QIcon trayIcon(bool shown) {
  QIcon out;
  for (int s : {16, 22, 24, 32, 48}) {
    QPixmap pix = canvas(s);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate and pen width is given in sixteenths of the icon, so at 32 pixels u is 2
    // and the card's 1.5 to 11.5 span becomes 3 to 23.
    const qreal u = s / 16.0;
    // A card with a magnifying glass over its corner.
    p.setPen(QPen(QColor(60, 60, 60), u));
    p.setBrush(shown ? QColor(255, 255, 225) : QColor(225, 225, 225));
    p.drawRoundedRect(QRectF(1.5 * u, 1.5 * u, 10 * u, 12 * u), u, u);
    p.setPen(QPen(QColor(120, 120, 120), u));
    for (int i = 0; i < 3; ++i)
      p.drawLine(QPointF(3.5 * u, (4.5 + 2.5 * i) * u), QPointF(9.5 * u, (4.5 + 2.5 * i) * u));
    const QColor lens = shown ? QColor(30, 110, 200) : QColor(130, 130, 130);
    p.setPen(QPen(lens, 1.6 * u));
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QPointF(10 * u, 9.5 * u), 3.2 * u, 3.2 * u);
    p.setPen(QPen(lens, 2.2 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.4 * u, 11.9 * u), QPointF(14.6 * u, 14.3 * u));
    // Painting is ended before the pixmap is copied into the icon; otherwise the painter would
    // stay active until the end of this iteration, after addPixmap.
    p.end();
    out.addPixmap(pix);
  }
  return out;
}

}  // namespace glyphs
