// What a user can read in a window, for the tests that check a language is whole:
// every text of the window and its children (shown or not: menus open later, pages
// lie behind tabs), and the texts of the messages the sources ask the language file
// for.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

namespace visibletexts {

struct TText {
  QString Where;  // object name and property
  QString Text;
};

// Window titles, labels, buttons, group and menu titles, tab texts, actions and tool
// tips, placeholder texts and list headers of window and everything in it. Rich text
// is read as the user sees it.
QList<TText> of(QWidget* window);

// The texts with a word of two Latin letters or more that is not in allowed, as
// "where: text"; e-mail and web addresses are not words.
QStringList english(const QList<TText>& texts, const QStringList& allowed);

// The message keys the sources in folders (relative to the source tree) ask for through
// localized, localizedCount, message and plural.
QSet<QString> messageKeys(const QString& sourceRoot, const QStringList& folders);

}  // namespace visibletexts
