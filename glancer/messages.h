// The message boxes Glancer's windows show, each through a function that tests (and
// the end of the program) replace.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace glancermessages {

// A plain box with an OK button.
using TMessageBox =
    std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
TMessageBox& messageBox();

// The box captioned "Error" for dictionaries that could not be opened: Keep (the
// default button) or Remove. True for Remove.
using TRemoveBox =
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)>;
TRemoveBox& removeBox();

// How many files the box lists; the rest it counts.
constexpr int kListed = 20;

// The text of that box for files, at most kListed of them named.
QString notOpenedText(const QStringList& files);

// Shows that box for files (nothing when there are none); true when the user chose
// Remove.
bool askRemoveNotOpened(QWidget* parent, const QStringList& files);

// The credit for the morphology support ("AboutMCR").
QString aboutMcrText();

// The localised text of key, or english.
QString message(const char* key, const char* english);

}  // namespace glancermessages
