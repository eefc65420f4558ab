// The message boxes both programs show, behind one replaceable object so that tests
// answer them without a window, and the interface texts by key. setCurrent(nullptr)
// restores the ordinary boxes.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class TMessages {
 public:
  virtual ~TMessages() = default;
  // Boxes with one OK button: an error, and a plain one (information).
  virtual void error(QWidget* parent, const QString& caption, const QString& text);
  virtual void information(QWidget* parent, const QString& caption, const QString& text);
  // An error box with the buttons given; Enter and Esc choose defaultButton. The index
  // of the button chosen; defaultButton when the box was closed otherwise.
  virtual int choose(QWidget* parent, const QString& caption, const QString& text,
                     const QStringList& buttons, int defaultButton);

  // A plain box captioned with the application's name.
  void plain(QWidget* parent, const QString& text);

  static TMessages& current();
  static void setCurrent(TMessages* messages);
};

// Shows nothing and answers every box as its default button does: for the way out of a
// program, when nobody is asked anything any more.
class TSilentMessages : public TMessages {
 public:
  void error(QWidget*, const QString&, const QString&) override {}
  void information(QWidget*, const QString&, const QString&) override {}
  int choose(QWidget*, const QString&, const QString&, const QStringList&,
             int defaultButton) override {
    return defaultButton;
  }
};

// The interface text under key from the language file's messages, english without
// one; "\n" in a language file is a line break.
QString localized(const char* key, const char* english);
// A text with a count n in the plural form its language gives n (TLocalizer::plural);
// english holds the one|other forms with %1 for the number.
QString localizedCount(const char* key, int n, const char* english);

// What the start-up tells of a settings file that is no settings file: set aside as
// setAsideAs, or (setAsideAs empty) left in place and never written over.
QString setAsideText(const QString& path, const QString& setAsideAs);

// What loading a dictionary set file reports: a file that is no settings file (nothing
// was changed), and one that does not exist.
QString notASetText(const QString& path);
QString setMissingText(const QString& path);

// How many names a box lists, one a line, before it only counts the rest.
constexpr int kNamesShown = 20;
// Names one a line, as many as a box shows on a screen, then how many more there are.
QString screenful(const QStringList& names);

// The box for dictionaries of a set that could not be opened (files their paths), under
// caption: a screenful of them, and the choice of Keep (the default button: Enter changes
// nothing) or Remove. True for Remove; nothing is asked without files.
bool askRemoveNotOpened(QWidget* parent, const QString& caption, const QStringList& files);
