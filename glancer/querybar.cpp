/*
 * Builds the Stay-mode footer: a query line, a combo box whose model also feeds a list view placed
 * on the owner window, and a resize grip label. The bar filters the combo's and the line's events,
 * so a combo press toggles that list instead of the combo's popup, and arrow keys move the list's
 * selection while focus stays in the line. Changes to the line become the typed signal, except
 * those made through setText, which the busy flag masks.
 */
#include "glancer/querybar.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <algorithm>

#include "glancer/glyphs.h"

using namespace placement;

// window parents QueryList and is used later to size it; mouse tracking lets the line and the grip
// receive moves with no button held.
THintQueryBar::THintQueryBar(QWidget* parent, QWidget* owner) : QWidget(parent), window(owner) {
  setObjectName("FooterPanel");
  QueryCombo = new QComboBox(this);
  QueryCombo->setObjectName("QueryCombo");
  QueryCombo->setMaxVisibleItems(kListRows);
  QueryCombo->setFocusPolicy(Qt::NoFocus);
  QueryCombo->installEventFilter(this);
  QueryEdit = new QLineEdit(this);
  QueryEdit->setObjectName("QueryEdit");
  QueryEdit->setMouseTracking(true);
  QueryEdit->installEventFilter(this);
  ResizeImage = new QLabel(this);
  ResizeImage->setObjectName("ResizeImage");
  ResizeImage->setPixmap(glyphs::icon(glyphs::TGlyph::Grip).pixmap(kGrip, kGrip));
  ResizeImage->setCursor(Qt::SizeFDiagCursor);
  ResizeImage->setMouseTracking(true);
  // The drop-down list opens inside the window, above the footer, and leaves the
  // keyboard with the query line.
  QueryList = new QListView(window);
  QueryList->setObjectName("QueryList");
  QueryList->setModel(QueryCombo->model());
  QueryList->setFocusPolicy(Qt::NoFocus);
  QueryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QueryList->hide();
  connect(QueryList, &QListView::clicked, this,
          [this](const QModelIndex& i) { takeListItem(i.row()); });
  // busy is true only inside setText, so only the user's edits, takeListItem and Enter emit typed.
  connect(QueryEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!busy) emit typed(text);
  });
}

void THintQueryBar::setText(const QString& text) {
  if (QueryEdit->text() == text) return;  // typing: the cursor stays where it is
  busy = true;
  QueryEdit->setText(text);
  busy = false;
}

QString THintQueryBar::text() const { return QueryEdit->text(); }

// findText with MatchFixedString ignores case and gives -1 when no key equals typed, which leaves
// both views without a current row: keys word and work with typed wor give -1.
void THintQueryBar::showKeys(const QStringList& keys, const QString& typed) {
  QueryCombo->clear();
  QueryCombo->addItems(keys);
  setListOpen(true);
  const int exact = QueryCombo->findText(typed, Qt::MatchFixedString);
  QueryCombo->setCurrentIndex(exact);
  QueryList->setCurrentIndex(QueryCombo->model()->index(exact, 0));
}

int THintQueryBar::rowHeight() const {
  const int row = QueryList->sizeHintForRow(0);
  return row > 0 ? row : 16;
}

void THintQueryBar::place(const THintLayout& l) {
  QueryCombo->setGeometry(l.Combo);
  QueryEdit->setGeometry(l.Edit);
  ResizeImage->setGeometry(l.Grip);
  QueryList->setGeometry(l.List);
}

// Each opening recomputes the rectangle from the window's current size, so the list still sits
// above the footer after a resize.
void THintQueryBar::setListOpen(bool open) {
  if (open) {
    // Only the list's place depends on the rows, and not on Stay.
    QueryList->setGeometry(hintLayout(window->size(), true, rowHeight()).List);
    QueryList->raise();
  }
  QueryList->setVisible(open);
}

void THintQueryBar::focusLine() {
  QueryEdit->setFocus();
  QueryEdit->selectAll();
}

// Rows outside the list, such as -1, are ignored. The line is set directly, not through setText,
// so the taken key is emitted as typed.
void THintQueryBar::takeListItem(int row) {
  if (row < 0 || row >= QueryCombo->count()) return;
  QueryCombo->setCurrentIndex(row);
  QueryEdit->setText(QueryCombo->itemText(row));
  setListOpen(false);
  QueryEdit->setFocus();
}

// Returns true for consumed keys. Up and Down clamp to the list: with three keys and no current
// row, Down gives min(0, 2) = 0 and Up gives max(-2, 0) = 0. Enter copies the key only while the
// list is shown.
bool THintQueryBar::lineKey(int key) {
  const int count = QueryCombo->count();
  int row = QueryCombo->currentIndex();
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (count == 0) return true;
      row = key == Qt::Key_Down ? std::min(row + 1, count - 1) : std::max(row - 1, 0);
      QueryCombo->setCurrentIndex(row);
      QueryList->setCurrentIndex(QueryCombo->model()->index(row, 0));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0 && QueryList->isVisible()) QueryEdit->setText(QueryCombo->itemText(row));
      setListOpen(false);
      QueryEdit->setFocus();
      return true;
    case Qt::Key_Escape:
      emit escapePressed();
      return true;
    default:
      return false;
  }
}

// Consuming the press keeps the combo's own popup shut.
bool THintQueryBar::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (watched == QueryCombo && t == QEvent::MouseButtonPress) {
    setListOpen(!QueryList->isVisible());
    return true;
  }
  if (watched == QueryEdit) {
    if (t == QEvent::KeyPress) return lineKey(static_cast<QKeyEvent*>(event)->key());
    // Queued so that the select-all runs after the line has handled the focus-in itself.
    if (t == QEvent::FocusIn) QTimer::singleShot(0, QueryEdit, &QLineEdit::selectAll);
    // Leaving the line closes its list; a menu opened over it does not leave it.
    if (t == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      setListOpen(false);
    }
  }
  return QWidget::eventFilter(watched, event);
}
