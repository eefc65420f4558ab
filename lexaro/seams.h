// The few services Lexaro's windows take from their surroundings, each behind one
// replaceable object so that tests answer them without a window or an X server:
// message boxes, file dialogs, the keyboard layout, and the text of the interface
// (the localizer). Each has a current instance; setCurrent(nullptr) restores the
// ordinary one. Texts cross between bytes and QString with the installation's code
// page (UTF-8).
#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QWidget;

namespace lexaro {

QString text(const char* bytes);
inline QString text(const std::string& bytes) { return text(bytes.c_str()); }
std::string bytes(const QString& text);

// The interface text under key, English by default; "\n" in a language file is a
// line break.
QString message(const char* key, const char* english);

// Modal message boxes with one OK button.
class TMessages {
 public:
  virtual ~TMessages() = default;
  virtual void error(QWidget* parent, const QString& caption, const QString& text);
  virtual void plain(QWidget* parent, const QString& text);
  static TMessages& current();
  static void setCurrent(TMessages* messages);
};

// Open and save dialogs. Filters are written "IDX files|*.idx|All files|*.*". An
// empty answer means the user cancelled.
class TFileDialogSeam {
 public:
  virtual ~TFileDialogSeam() = default;
  virtual QStringList openFileNames(QWidget* parent, const QString& title, const QString& filter,
                                    bool multiple);
  virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                               const QString& defaultSuffix, bool overwritePrompt);
  static TFileDialogSeam& current();
  static void setCurrent(TFileDialogSeam* dialogs);
};

// The keyboard layout by name; empty and false where the platform has none.
class TKeyboardLayout {
 public:
  virtual ~TKeyboardLayout() = default;
  virtual QString currentName();
  virtual bool activate(const QString& name);
  static TKeyboardLayout& current();
  static void setCurrent(TKeyboardLayout* layout);
};

// The interface language: a window's texts replaced from the language file (by
// objectName and property), and messages by key with an English default.
class TTranslation {
 public:
  virtual ~TTranslation() = default;
  virtual void setSettingsFile(const QString& path);
  virtual void setLocaleId(int id);
  virtual int localeId() const { return -1; }
  virtual void storeLocale() {}
  virtual void translate(QWidget* window);
  virtual void translateAll();
  virtual QString message(const QString& key, const QString& english);
  static TTranslation& current();
  static void setCurrent(TTranslation* translation);
};

}  // namespace lexaro
