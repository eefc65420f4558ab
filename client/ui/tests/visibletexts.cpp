/*
 * Gathers the readable texts of a window and looks for words outside an allowed list. of visits
 * the window and all its descendant widgets and takes every property a user can read that is not
 * blank, labelling each with the object name, or the class name when unnamed, and the property.
 * english turns those texts into "where: text" lines for the texts holding a word that is not
 * allowed. messageKeys greps source files for the keys passed to the message lookups.
 */
#include "client/ui/tests/visibletexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QWidget>

namespace visibletexts {

namespace {

// Uses the object name when one is set, else the class name, so an unnamed label still gets a
// place such as QLabel.text.
QString name(const QObject* o) {
  return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                   : o->objectName();
}

void add(QList<TText>& out, const QObject* o, const char* property, const QString& text) {
  // Blank and whitespace-only texts are dropped. A kept text keeps its spaces.
  if (!text.trimmed().isEmpty()) out.append({name(o) + "." + property, text});
}

}  // namespace

QList<TText> of(QWidget* window) {
  QList<TText> out;
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  // findChildren returns descendants only, so the window is put first to have its own title and
  // tool tip read as well.
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    if (w->isWindow()) add(out, w, "windowTitle", w->windowTitle());
    add(out, w, "toolTip", w->toolTip());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(out, w, "text", b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      const bool rich = l->textFormat() == Qt::RichText ||
                        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
      add(out, w, "text",
          rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text());
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(out, w, "title", g->title());
    if (auto* m = qobject_cast<QMenu*>(w)) add(out, w, "title", m->title());
    if (auto* e = qobject_cast<QLineEdit*>(w)) add(out, w, "placeholderText", e->placeholderText());
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
      // Each tab text is labelled with its page widget, not with the tab widget.
      for (int i = 0; i < t->count(); ++i) add(out, t->widget(i), "tabText", t->tabText(i));
    }
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
      for (int i = 0; i < t->columnCount(); ++i) add(out, w, "header", t->headerItem()->text(i));
    }
    for (QAction* a : w->actions()) {
      add(out, a, "text", a->text());
      add(out, a, "toolTip", a->toolTip());
    }
  }
  // This also reaches actions owned by the window that were added to no widget. An action found
  // both here and through a widget's actions is listed twice.
  for (QAction* a : window->findChildren<QAction*>()) {
    add(out, a, "text", a->text());
    add(out, a, "toolTip", a->toolTip());
  }
  return out;
}

QStringList english(const QList<TText>& texts, const QStringList& allowed) {
  static const QRegularExpression address(R"(\S+@\S+|\w+://\S+)");
  // A word needs two letters or more, so a single letter, as in 3 x 4, never counts.
  static const QRegularExpression word(R"([A-Za-z]{2,})");
  QStringList out;
  for (const TText& t : texts) {
    QString text = t.Text;
    text.remove(address);
    // Removing the mnemonic ampersand rejoins words: O&pen would otherwise match as O and pen, and
    // O is too short to count.
    text.remove(QLatin1Char('&'));
    // The first disallowed word is enough. The text is reported once and the scan moves to the
    // next text.
    for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
      if (!allowed.contains(m.captured())) {
        out << t.Where + ": " + t.Text;
        break;
      }
    }
  }
  // A text read twice, such as an action found both ways, gives the same line, and only one copy
  // is kept.
  out.removeDuplicates();
  return out;
}

QSet<QString> messageKeys(const QString& sourceRoot, const QStringList& folders) {
  // Captures the first string-literal argument, letters only, with or without QStringLiteral. For
  // example, message("NoFile") gives NoFile. A key passed as a variable, or one with digits or
  // underscores, is not found.
  static const QRegularExpression call(
      R"((?:\blocalized|\blocalizedCount|\bmessage|\bplural)\(\s*(?:QStringLiteral\()?"([A-Za-z]+)\")");
  QSet<QString> keys;
  for (const QString& folder : folders) {
    // The folder's own files, not those of its test folders.
    const QDir dir(QDir(sourceRoot).filePath(folder));
    // entryList does not descend into subfolders. A missing folder lists nothing and an unreadable
    // file is skipped, so neither stops the scan.
    for (const QString& f : dir.entryList({"*.cpp", "*.h"}, QDir::Files)) {
      if (f.endsWith("_test.cpp")) continue;
      QFile file(dir.filePath(f));
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(file.readAll());
      // The set keeps each key once, however many calls use it.
      for (const QRegularExpressionMatch& m : call.globalMatch(text)) keys.insert(m.captured(1));
    }
  }
  return keys;
}

}  // namespace visibletexts
