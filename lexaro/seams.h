// What Lexaro's windows take from their surroundings besides client/ui: message boxes
// and the keyboard layout, each behind one replaceable object so that tests answer
// them without a window or an X server, and the interface texts by key. Each seam has
// a current instance; setCurrent(nullptr) restores the ordinary one.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QWidget;

namespace lexaro {

// Bytes of the installation's code page and text.
QString text(const char* bytes);
inline QString text(const std::string& bytes) { return text(bytes.c_str()); }
std::string bytes(const QString& text);

// The interface text under key from the language file's messages, english without
// one; "\n" in a language file is a line break.
QString message(const char* key, const char* english);

// Modal message boxes: with one OK button, or an error box that offers a choice.
class TMessages {
 public:
  virtual ~TMessages() = default;
  virtual void error(QWidget* parent, const QString& caption, const QString& text);
  virtual void plain(QWidget* parent, const QString& text);
  // An error box with the buttons given; Enter and Esc choose defaultButton. The index
  // of the button chosen; defaultButton when the box was closed otherwise.
  virtual int choose(QWidget* parent, const QString& caption, const QString& text,
                     const QStringList& buttons, int defaultButton);
  static TMessages& current();
  static void setCurrent(TMessages* messages);
};

// The keyboard layout by name (the X display's XKB group names); empty and false
// without a display.
class TKeyboardLayout {
 public:
  virtual ~TKeyboardLayout() = default;
  virtual QString currentName();
  virtual bool activate(const QString& name);
  static TKeyboardLayout& current();
  static void setCurrent(TKeyboardLayout* layout);
};

}  // namespace lexaro
