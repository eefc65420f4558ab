#include "lexaro/seams.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "client/ui/codepage.h"
#include "client/ui/localizer.h"
#include "platform/x11/keyboardlayout.h"

namespace lexaro {

QString text(const char* bytes) { return fromCodePage(bytes); }

std::string bytes(const QString& text) { return toCodePage(text).toStdString(); }

QString message(const char* key, const char* english) {
  TLocalizer* localizer = TLocalizer::instance();
  QString text = localizer ? localizer->message(key, english) : QString(english);
  return text.replace("\\n", "\n");
}

namespace {

template <typename T>
class Current {
 public:
  T& get() { return chosen_ ? *chosen_ : ordinary_; }
  void set(T* t) { chosen_ = t; }

 private:
  T ordinary_;
  T* chosen_ = nullptr;
};

Current<TMessages>& messages() {
  static Current<TMessages> c;
  return c;
}
Current<TKeyboardLayout>& layouts() {
  static Current<TKeyboardLayout> c;
  return c;
}

}  // namespace

void TMessages::error(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::critical(parent, caption, text);
}
void TMessages::plain(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QApplication::applicationName(), text);
}
int TMessages::choose(QWidget* parent, const QString& caption, const QString& text,
                      const QStringList& buttons, int defaultButton) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, parent);
  QList<QAbstractButton*> made;
  for (int i = 0; i < buttons.size(); ++i) {
    made << box.addButton(
        buttons[i], i == defaultButton ? QMessageBox::AcceptRole : QMessageBox::DestructiveRole);
  }
  if (defaultButton >= 0 && defaultButton < made.size()) {
    box.setDefaultButton(qobject_cast<QPushButton*>(made[defaultButton]));
    box.setEscapeButton(made[defaultButton]);
  }
  box.exec();
  const int chosen = int(made.indexOf(box.clickedButton()));
  return chosen < 0 ? defaultButton : chosen;
}
TMessages& TMessages::current() { return messages().get(); }
void TMessages::setCurrent(TMessages* m) { messages().set(m); }

QString TKeyboardLayout::currentName() {
  return QString::fromStdString(platform::x11::currentKeyboardLayout());
}
bool TKeyboardLayout::activate(const QString& name) {
  return platform::x11::activateKeyboardLayout(name.toStdString());
}
TKeyboardLayout& TKeyboardLayout::current() { return layouts().get(); }
void TKeyboardLayout::setCurrent(TKeyboardLayout* l) { layouts().set(l); }

}  // namespace lexaro
