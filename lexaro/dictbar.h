// The dictionary bar: one check-style button per opened dictionary, in the list's
// order, pressed while the dictionary is active. It shows and reports; the main
// window decides.
#pragma once

#include <QToolButton>
#include <QWidget>
#include <vector>

class QHBoxLayout;
struct TDictButton;

class TDictBar : public QWidget {
  Q_OBJECT
 public:
  explicit TDictBar(QWidget* parent = nullptr);

  // Destroys every button and makes one per entry, left to right, pressed while active.
  void rebuild(const std::vector<TDictButton>& buttons);
  void setPressed(int id, bool pressed);
  void setCaptionsShown(bool captions);
  QToolButton* button(int id) const;
  QList<QToolButton*> buttons() const;

 signals:
  void clicked(int id);
  void released(int id);  // a mouse button released on the button of id
  void contextMenu(int id, const QPoint& globalPos);
  void doubleClickedEmpty();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QHBoxLayout* layout_;
  bool captions_ = true;
};
