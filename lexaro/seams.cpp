#include "lexaro/seams.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace lexaro {

QString text(const char* bytes) { return bytes ? QString::fromUtf8(bytes) : QString(); }

std::string bytes(const QString& text) { return text.toUtf8().toStdString(); }

QString message(const char* key, const char* english) {
  QString text = TTranslation::current().message(key, english);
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
Current<TFileDialogSeam>& dialogs() {
  static Current<TFileDialogSeam> c;
  return c;
}
Current<TKeyboardLayout>& layouts() {
  static Current<TKeyboardLayout> c;
  return c;
}
Current<TTranslation>& translations() {
  static Current<TTranslation> c;
  return c;
}

// "IDX files|*.idx|All files|*.*" as Qt writes it: "IDX files (*.idx);;All files (*)".
QString qtFilter(const QString& filter) {
  QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    if (patterns == "*.*") patterns = "*";
    out << parts[i] + " (" + patterns + ")";
  }
  return out.join(";;");
}

}  // namespace

void TMessages::error(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::critical(parent, caption, text);
}
void TMessages::plain(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QApplication::applicationName(), text);
}
TMessages& TMessages::current() { return messages().get(); }
void TMessages::setCurrent(TMessages* m) { messages().set(m); }

QStringList TFileDialogSeam::openFileNames(QWidget* parent, const QString& title,
                                           const QString& filter, bool multiple) {
  if (multiple) return QFileDialog::getOpenFileNames(parent, title, QString(), qtFilter(filter));
  QString one = QFileDialog::getOpenFileName(parent, title, QString(), qtFilter(filter));
  return one.isEmpty() ? QStringList() : QStringList{one};
}
QString TFileDialogSeam::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& defaultSuffix, bool overwritePrompt) {
  QFileDialog d(parent, title, QString(), qtFilter(filter));
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setDefaultSuffix(defaultSuffix);
  if (!overwritePrompt) d.setOption(QFileDialog::DontConfirmOverwrite);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
  return d.selectedFiles().first();
}
TFileDialogSeam& TFileDialogSeam::current() { return dialogs().get(); }
void TFileDialogSeam::setCurrent(TFileDialogSeam* d) { dialogs().set(d); }

QString TKeyboardLayout::currentName() { return QString(); }
bool TKeyboardLayout::activate(const QString&) { return false; }
TKeyboardLayout& TKeyboardLayout::current() { return layouts().get(); }
void TKeyboardLayout::setCurrent(TKeyboardLayout* l) { layouts().set(l); }

void TTranslation::setSettingsFile(const QString&) {}
void TTranslation::setLocaleId(int) {}
void TTranslation::translate(QWidget*) {}
void TTranslation::translateAll() {}
QString TTranslation::message(const QString&, const QString& english) { return english; }
TTranslation& TTranslation::current() { return translations().get(); }
void TTranslation::setCurrent(TTranslation* t) { translations().set(t); }

}  // namespace lexaro
