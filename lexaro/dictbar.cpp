/*
 * Shows one checkable tool button per dictionary in a horizontal row, rebuilt whole from a list of
 * TDictButton. Each button carries its id and caption as Qt properties, so lookup, pressing and
 * caption switching all go by id rather than by position. Clicks, context-menu requests, mouse
 * releases (caught by an event filter) and double clicks on empty bar space are re-emitted as the
 * bar's signals, carrying the id where there is one.
 */
#include "lexaro/dictbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>

#include "lexaro/shell.h"

namespace {
constexpr const char* kId = "dictId";
constexpr const char* kCaption = "dictCaption";
}  // namespace

TDictBar::TDictBar(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
  layout_->setContentsMargins(2, 1, 2, 1);
  layout_->setSpacing(1);
  // This stretch is added once and stays last, because rebuild inserts buttons at positions 0, 1,
  // 2 and so on before it, which keeps them packed to the left.
  layout_->addStretch(1);
  setMinimumHeight(22);
}

QList<QToolButton*> TDictBar::buttons() const {
  return findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

QToolButton* TDictBar::button(int id) const {
  for (QToolButton* b : buttons()) {
    // With duplicate ids the first button found wins; an unknown id gives null, which setPressed
    // ignores.
    if (b->property(kId).toInt() == id) return b;
  }
  return nullptr;
}

void TDictBar::setPressed(int id, bool pressed) {
  if (QToolButton* b = button(id)) b->setChecked(pressed);
}

void TDictBar::rebuild(const std::vector<TDictButton>& infos) {
  // Every old button is deleted, and its signal connections go with it, so repeated rebuilds never
  // stack handlers.
  for (QToolButton* b : buttons()) delete b;
  int at = 0;
  for (const TDictButton& info : infos) {
    auto* b = new QToolButton(this);
    b->setCheckable(true);
    b->setChecked(info.Active);
    b->setAutoRaise(false);
    b->setMinimumSize(20, 20);
    b->setMaximumHeight(20);
    b->setProperty(kId, info.Id);
    b->setProperty(kCaption, info.Caption);
    // With captions hidden the text is left empty, while the caption stays in its property so
    // setCaptionsShown can restore it later.
    b->setText(captions_ ? info.Caption : QString());
    b->setToolTip(info.Hint);
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    b->installEventFilter(this);
    const int id = info.Id;
    // The lambda captures the id, not the button's index, so signals stay correct whatever the
    // button's place in the row.
    connect(b, &QToolButton::clicked, this, [this, id] { emit clicked(id); });
    connect(b, &QWidget::customContextMenuRequested, this,
            [this, b, id](const QPoint& p) { emit contextMenu(id, b->mapToGlobal(p)); });
    layout_->insertWidget(at++, b);
  }
}

void TDictBar::setCaptionsShown(bool captions) {
  captions_ = captions;
  for (QToolButton* b : buttons()) b->setText(captions ? b->property(kCaption).toString() : "");
}

bool TDictBar::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    // Every mouse release on a button is reported, whichever mouse button was used; the filter
    // does not consume the event, so the button still handles it.
    if (auto* b = qobject_cast<QToolButton*>(watched)) emit released(b->property(kId).toInt());
  }
  return QWidget::eventFilter(watched, e);
}

void TDictBar::mouseDoubleClickEvent(QMouseEvent* e) {
  // childAt finds nothing only when the double click lands between or after the buttons.
  if (!childAt(e->position().toPoint())) emit doubleClickedEmpty();
  QWidget::mouseDoubleClickEvent(e);
}
