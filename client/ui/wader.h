// TWader: a panel painted with a vertical colour gradient in bands.
//
// From fromColor at the top to toColor at the bottom in steps bands; middle is the
// height, in percent, at which the colour is halfway between the two.
#pragma once

#include <QColor>
#include <QWidget>

class TWader : public QWidget {
  Q_OBJECT
 public:
  explicit TWader(QWidget* parent = nullptr);

  // A colour as the settings of the windows store it: 0x00BBGGRR.
  static QColor fromColorValue(int value);

  void setColors(const QColor& from, const QColor& to);
  void setSteps(int steps);
  void setMiddle(int percent);

  QColor fromColor() const { return from; }
  QColor toColor() const { return to; }
  int steps() const { return bands; }
  int middle() const { return mid; }

  // The colour at a height fraction y (0 top, 1 bottom), before banding.
  QColor colorAt(double y) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor from = Qt::white;
  QColor to = Qt::black;
  int bands = 256;
  int mid = 50;
};
