// TLocalizer: the interface language of a program, from language files beside it.
//
// Language files. A program's language file for a locale is named after the program
// file: its path without extension, "_", the locale's three-letter language abbreviation
// (localeids.h: ENU, RUS, DEU, ...), ".lng" (build/bin/Lexaro -> Lexaro_RUS.lng). When
// that file is missing, the first two letters of the abbreviation stand in
// (Lexaro_RU.lng); when neither exists the program runs with its built-in English texts.
// A language file is a Treeconf settings file in UTF-8:
//
//   [TQueryForm]                    one section per window class (C++ class name)
//   QueryForm.Caption=Оболочка      <objectName>.<property>=<text>
//   FileMenu.Caption=&Файл
//   OpenAction.Hint=Открыть карточку
//   [Custom-Messages]               the messages a program asks for by key
//   Activate=Включить
//
// The window itself is named by its objectName (its class name when it has none); other
// objects are the window's children with that objectName: widgets, QActions and QMenus.
// Properties:
//   Caption  the visible label: windowTitle of a window, title of a QMenu or QGroupBox,
//            the tab's text of a QTabWidget page, text of a QAction, a button, a label,
//            and of any other object with a "text" property
//   Hint     toolTip of a widget or a QAction
//   any other name: the Qt string property of that name with its first letter in lower
//            case ("PlaceholderText" -> placeholderText)
// In texts the two characters "\n" stand for a line break. An item naming no object or
// property of the window is ignored.
//
// Built-in texts: before a property is first translated its text is kept with the
// object; a translation that lacks the item, or switching back to English, puts the
// kept text back. A text the program itself changed since the last translation is left
// alone and becomes the built-in text.
//
// The locale id is the Windows number (1033 English, 1049 Russian, ...). The chosen id
// is kept in section "Locale", item "LocaleID" of the settings file; -1 or no stored id
// means the user's default locale. Settings and language files are read and written
// through the Treeconf library, loaded by file name ("Treeconf.dll" unless set).
// Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "bindings/treeconfdll.h"

class QWidget;

class TLocalizer : public QObject {
  Q_OBJECT
 public:
  explicit TLocalizer(QObject* parent = nullptr);
  ~TLocalizer() override;

  // The program file the language files are named after; the running program's own
  // file unless set.
  void setProgramFile(const QString& path);
  QString programFile() const { return program; }

  // The Treeconf library to load (before the first file is read).
  void setTreeconfFile(const QString& name);

  // The settings file that keeps the locale id.
  void setSettingsFile(const QString& path) { settings = path; }
  QString settingsFile() const { return settings; }

  // The locale id stored in the settings file, or -1 when it holds none.
  int storedLocaleId();
  // Writes the current locale id into the settings file (the file keeps its other
  // content; a missing file is created). false when it cannot be written.
  bool storeLocaleId();

  // Chooses the language of id (-1, or an id not known here: the user's default
  // locale) and reads its language file. Windows change at the next translation. While
  // a language file is in use, Qt's own texts (standard buttons, file dialogs) come
  // from Qt's translations for that language, where the system has them.
  void setLocaleId(int id);
  // The locale setLocaleId(id) chooses.
  static int chosenLocaleId(int id);
  // The locale chosen: never -1.
  int localeId() const { return locale; }
  // The language file in use; empty when the built-in English texts are.
  QString languageFile() const { return language; }
  // The language file for id, or empty when there is none: the three-letter name, then
  // the two-letter one. English has none unless a file for it exists.
  QString languageFileFor(int id) const;

  // Translates every top-level window, or one window and its children; then emits
  // translated().
  void translateAll();
  void translate(QWidget* window);

  // The text of key in the language file's "Custom-Messages", else defaultText.
  QString message(const QString& key, const QString& defaultText) const;
  // A text with a count: the language file's item holds the language's plural forms
  // separated by "|" (English: one|other; Russian: one|few|many, as in 1, 2 and 5
  // dictionaries), each with %1 where the number goes. Without the item, or with
  // fewer forms than the language has, english (one|other) stands in.
  QString plural(const QString& key, int n, const QString& english) const;
  // Which of the plural forms of the language of id n takes (0 = the first).
  static int pluralForm(int id, int n);
  // The English one|other forms for n.
  static QString englishPlural(int n, const QString& english);

  // The process's localizer: the first one made and not yet destroyed.
  static TLocalizer* instance();

 signals:
  // After every translation.
  void translated();

 private:
  void translateObjects(QWidget* window);
  std::optional<QString> lookup(const QByteArray& section, const QByteArray& item) const;
  bool treeconf();
  void loadQtTexts();

  QString program;
  QString settings;
  QString treeconfName = QStringLiteral("Treeconf.dll");
  int locale = 1033;
  QString language;
  std::unique_ptr<TTreeconfDll> dll;
  std::unique_ptr<class QTranslator> qtTexts;
  int languageTree = 0;
  int settingsTree = 0;
};
