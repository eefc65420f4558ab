/*
 * Reads a program's language file through the Treeconf library and applies it to live Qt objects.
 * setLocaleId picks a locale, finds the matching file beside the program, loads it into one
 * Treeconf tree and installs Qt's own translations. translateObjects then maps each
 * "object.property" item of a window's section onto Qt properties. Built-in texts are kept in
 * dynamic properties, so a later language, or English, can restore them. A second tree reads and
 * writes the locale id in the settings file, and the library is loaded on first use.
 */
#include "client/ui/localizer.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLibraryInfo>
#include <QMap>
#include <QMenu>
#include <QMetaProperty>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>

#include "client/ui/localeids.h"
#include "vellum/treeconf.h"

namespace {

// Set only by the first localizer made; destroying that one clears it even while others live.
TLocalizer* firstLocalizer = nullptr;

const char customMessages[] = "Custom-Messages";
const char localeSection[] = "Locale";
const char localeItem[] = "LocaleID";
const int treeconfMissing = kTreeconfMissingInt;

// Only the nearest QTabWidget ancestor is checked, and only whether w is one of its pages; a
// widget deeper inside a page gets null, so its Caption is not a tab text.
QTabWidget* tabOf(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) return tabs->indexOf(w) >= 0 ? tabs : nullptr;
  return nullptr;
}

// The Qt property a language file's property name stands for on o, or empty.
QByteArray qtProperty(QObject* o, const QString& name) {
  // The order matters: a tab page's Caption goes to its tab although it has a windowTitle, and a
  // window or dock takes windowTitle before any "text" property.
  if (name == QLatin1String("Caption")) {
    if (qobject_cast<QAction*>(o)) return "text";
    if (qobject_cast<QMenu*>(o) || qobject_cast<QGroupBox*>(o)) return "title";
    if (auto* w = qobject_cast<QWidget*>(o)) {
      if (tabOf(w)) return "tabText";  // handled apart, not a Qt property
      if (w->isWindow() || qobject_cast<QDockWidget*>(w)) return "windowTitle";
    }
    if (o->metaObject()->indexOfProperty("text") >= 0) return "text";
    // A widget without "text" falls back to windowTitle; a non-widget with neither property gets
    // nothing, so its item is ignored.
    return o->isWidgetType() ? "windowTitle" : QByteArray();
  }
  if (name == QLatin1String("Hint")) return "toolTip";
  if (name.isEmpty()) return {};
  QByteArray p = name.toLatin1();
  // Example: "PlaceholderText" becomes "placeholderText"; a name that matches a non-string
  // property is rejected below.
  p[0] = char(QChar::toLower(uchar(p[0])));
  const int i = o->metaObject()->indexOfProperty(p);
  if (i < 0 || o->metaObject()->property(i).metaType().id() != QMetaType::QString) return {};
  return p;
}

QString readText(QObject* o, const QByteArray& p) {
  if (p == "tabText") {
    // The cast holds because qtProperty gives "tabText" only for widgets.
    auto* w = static_cast<QWidget*>(o);
    QTabWidget* tabs = tabOf(w);
    return tabs ? tabs->tabText(tabs->indexOf(w)) : QString();
  }
  return o->property(p).toString();
}

void writeText(QObject* o, const QByteArray& p, const QString& text) {
  if (p == "tabText") {
    auto* w = static_cast<QWidget*>(o);
    if (QTabWidget* tabs = tabOf(w)) tabs->setTabText(tabs->indexOf(w), text);
    return;
  }
  o->setProperty(p, text);
}

// Where an object keeps its built-in text and the text last set by translation.
const char keptPrefix[] = "lng.builtin.";
// Two dynamic properties per translated property, e.g. "lng.builtin.text" and "lng.set.text".
QByteArray keptName(const QByteArray& property) { return keptPrefix + property; }
QByteArray setName(const QByteArray& property) { return "lng.set." + property; }

// Sets the Qt property p of o (a name qtProperty gives) to translation, or back to the
// built-in text when there is none.
void applyText(QObject* o, const QByteArray& p, const std::optional<QString>& translation) {
  const QString now = readText(o, p);
  const QVariant kept = o->property(keptName(p));
  const QVariant lastSet = o->property(setName(p));
  // Example: a label shows "Open"; translating to "Открыть" keeps builtin "Open" and set
  // "Открыть". If the program then sets "Open file", it differs from lastSet, so switching to
  // English writes back "Open file" rather than "Open".
  QString builtin = kept.isValid() ? kept.toString() : now;
  // The program changed the text after the last translation: that is its text now.
  if (lastSet.isValid() && lastSet.toString() != now) builtin = now;
  // Properties never translated get no dynamic properties at all.
  if (!translation && !kept.isValid()) return;  // never translated: nothing to restore
  const QString text = translation ? *translation : builtin;
  o->setProperty(keptName(p), builtin);
  o->setProperty(setName(p), text);
  // The object is written only when its text actually changes.
  if (text != now) writeText(o, p, text);
}

// Only the two-character sequence backslash-n becomes a line break; other backslashes stay.
QString unescape(QString s) { return s.replace(QLatin1String("\\n"), QLatin1String("\n")); }

}  // namespace

TLocalizer::TLocalizer(QObject* parent) : QObject(parent) {
  if (!firstLocalizer) firstLocalizer = this;
  // Without an application object the path stays empty until setProgramFile, and languageFileFor
  // finds no file.
  if (QCoreApplication::instance()) program = QCoreApplication::applicationFilePath();
  // Starts at the system locale with no language file, so built-in texts are used until
  // setLocaleId.
  locale = localeIdOf(QLocale::system());
}

TLocalizer::~TLocalizer() {
  if (firstLocalizer == this) firstLocalizer = nullptr;
}

TLocalizer* TLocalizer::instance() { return firstLocalizer; }

void TLocalizer::setProgramFile(const QString& path) { program = path; }

void TLocalizer::setTreeconfFile(const QString& name) {
  if (name == treeconfName) return;
  treeconfName = name;
  // The tree handles belong to the dropped library, so both are reset; treeconf() loads the new
  // name on next use.
  dll.reset();
  languageTree = settingsTree = 0;
}

bool TLocalizer::treeconf() {
  // A library that failed to load is kept, so later calls return false at once until
  // setTreeconfFile changes the name.
  if (dll) return dll->Loaded != 0;
  dll = std::make_unique<TTreeconfDll>();
  if (!dll->Load(treeconfName.toUtf8().constData())) return false;
  languageTree = dll->AddIni();
  settingsTree = dll->AddIni();
  return languageTree != 0 && settingsTree != 0;
}

QString TLocalizer::languageFileFor(int id) const {
  const TLocaleId* e = findLocaleId(id);
  if (!e || program.isEmpty()) return {};
  const QFileInfo fi(program);
  // Example: program "/opt/app/Lexaro" with RUS tries "/opt/app/Lexaro_RUS.lng", then
  // "/opt/app/Lexaro_RU.lng"; completeBaseName drops only the last extension.
  const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('_');
  const QString abbr = QString::fromLatin1(e->abbreviation);
  for (const QString& name : {abbr, abbr.left(2)}) {
    const QString path = base + name + QStringLiteral(".lng");
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

int TLocalizer::chosenLocaleId(int id) {
  // -1, the library's missing-value result and unknown numbers all fall back to the system locale,
  // so the result is always a table entry or 1033.
  return id == -1 || id == treeconfMissing || !findLocaleId(id) ? localeIdOf(QLocale::system())
                                                                : id;
}

void TLocalizer::setLocaleId(int id) {
  id = chosenLocaleId(id);
  locale = id;
  language = languageFileFor(id);
  if (!treeconf()) {
    language.clear();
    return;
  }
  // Handle picks the tree that later dll calls work on; it must be set before each use because the
  // settings functions switch it.
  dll->Handle = languageTree;
  if (language.isEmpty() || !dll->LoadFromFile(QFile::encodeName(language).constData())) {
    language.clear();
    // A missing or unreadable file leaves an empty tree and no language, so lookups treat the
    // locale as English.
    dll->Unload();
  }
  loadQtTexts();
}

void TLocalizer::loadQtTexts() {
  // The previous translator is removed first, so switching languages never stacks Qt translations.
  if (qtTexts) {
    QCoreApplication::removeTranslator(qtTexts.get());
    qtTexts.reset();
  }
  const TLocaleId* entry = findLocaleId(locale);
  // Qt's texts are translated only while a language file is in use.
  if (language.isEmpty() || !entry || !QCoreApplication::instance()) return;
  const QLocale qtLocale(entry->language, entry->territory);
  auto texts = std::make_unique<QTranslator>();
  // QTranslator searches Qt's translations directory for "qtbase_" files for that locale, trying
  // less specific names too; on failure nothing is installed.
  if (!texts->load(qtLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return;
  }
  qtTexts = std::move(texts);
  QCoreApplication::installTranslator(qtTexts.get());
}

int TLocalizer::pluralForm(int id, int n) {
  const TLocaleId* entry = findLocaleId(id);
  const QLocale::Language lang = entry ? entry->language : QLocale::English;
  // Example for Russian: 21 gives 0, 22 gives 1, 12 gives 2 because mod100 falls in 12..14, and 5
  // gives 2.
  const int mod10 = n % 10, mod100 = n % 100;
  switch (lang) {
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
      if (mod10 == 1 && mod100 != 11) return 0;
      if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return 1;
      return 2;
    case QLocale::Polish:
      if (n == 1) return 0;
      if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return 1;
      return 2;
    case QLocale::Czech:
    case QLocale::Slovak:
      return n == 1 ? 0 : (n >= 2 && n <= 4 ? 1 : 2);
    case QLocale::French:
      // French puts both 0 and 1 in the first form.
      return n <= 1 ? 0 : 1;
    case QLocale::Japanese:
    case QLocale::Korean:
    case QLocale::Chinese:
    case QLocale::Thai:
    case QLocale::Vietnamese:
    case QLocale::Indonesian:
      return 0;
    default:
      // Unknown ids also use these rules: 1 takes form 0, every other count including 0 takes form
      // 1.
      return n == 1 ? 0 : 1;
  }
}

QString TLocalizer::plural(const QString& key, int n, const QString& english) const {
  const QString number = QString::number(n);
  const std::optional<QString> forms = lookup(customMessages, key.toUtf8());
  if (forms) {
    const QStringList list = forms->split(QLatin1Char('|'));
    const int form = pluralForm(locale, n);
    // A form index past the file's list falls back to English rather than showing the wrong form;
    // every "%1" receives the number.
    if (form < list.size()) return QString(list[form]).replace(QLatin1String("%1"), number);
  }
  return englishPlural(n, english);
}

QString TLocalizer::englishPlural(int n, const QString& english) {
  const QStringList list = english.split(QLatin1Char('|'));
  // The first form serves 1 and the last serves any other n, so a text without "|" serves all
  // counts. Example: "%1 file|%1 files" with 3 gives "3 files".
  return QString(list.value(n == 1 ? 0 : list.size() - 1))
      .replace(QLatin1String("%1"), QString::number(n));
}

int TLocalizer::storedLocaleId() {
  // -1 also covers no settings path, no library, an unreadable file and a missing item.
  if (settings.isEmpty() || !treeconf()) return -1;
  dll->Handle = settingsTree;
  if (!dll->LoadFromFile(QFile::encodeName(settings).constData())) return -1;
  const int id = dll->GetInt(localeSection, localeItem);
  // The settings tree is emptied after each read and write, so it holds no file between calls.
  dll->Unload();
  return id == treeconfMissing ? -1 : id;
}

bool TLocalizer::storeLocaleId() {
  if (settings.isEmpty() || !treeconf()) return false;
  const QByteArray path = QFile::encodeName(settings);
  dll->Handle = settingsTree;
  // A file that cannot be read (missing) gives an empty tree to start from.
  if (!QFileInfo::exists(settings) || !dll->LoadFromFile(path.constData())) dll->Unload();
  dll->SetInt(localeSection, localeItem, locale);
  const bool ok = dll->SaveToFile(path.constData()) != 0;
  dll->Unload();
  return ok;
}

std::optional<QString> TLocalizer::lookup(const QByteArray& section, const QByteArray& item) const {
  // Before setLocaleId has loaded the library, or with no file in use, nothing is found.
  if (language.isEmpty() || !dll) return std::nullopt;
  dll->Handle = languageTree;
  const char* text = dll->GetStr(section.constData(), item.constData());
  // A null result means the item is absent; an empty text is still a translation.
  if (!text) return std::nullopt;
  return unescape(QString::fromUtf8(text));
}

QString TLocalizer::message(const QString& key, const QString& defaultText) const {
  return lookup(customMessages, key.toUtf8()).value_or(defaultText);
}

void TLocalizer::translateObjects(QWidget* window) {
  const QByteArray section = window->metaObject()->className();
  // The window's items, by object name: (property, text), the first of a repeated item.
  QHash<QString, QList<QPair<QString, QString>>> items;
  // The item-enumeration functions can be null, so they are checked; without them no item is read,
  // and every translated property reverts to its built-in text.
  if (!language.isEmpty() && dll && dll->Loaded && dll->tconf_id_ItemCount &&
      dll->tconf_id_GetNameAt && dll->tconf_id_GetStrAt) {
    const int n = dll->tconf_id_ItemCount(languageTree, section.constData());
    for (int i = 0; i < n; ++i) {
      const char* item = dll->tconf_id_GetNameAt(languageTree, section.constData(), i);
      const char* text = dll->tconf_id_GetStrAt(languageTree, section.constData(), i);
      if (!item || !text) continue;
      const QString name = QString::fromUtf8(item);
      const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
      // Names with no dot, a leading dot or a trailing dot are skipped; the last dot splits, so
      // "File.Menu.Caption" names object "File.Menu".
      if (dot <= 0 || dot + 1 == name.size()) continue;
      items[name.left(dot)].append({name.mid(dot + 1), unescape(QString::fromUtf8(text))});
    }
  }
  // findChildren is recursive, so nested objects are reached; the window is put first.
  QList<QObject*> objects = window->findChildren<QObject*>();
  objects.prepend(window);
  for (QObject* o : objects) {
    QString name = o->objectName();
    // A window without an objectName is matched by its class name, the same as its section.
    if (o == window && name.isEmpty()) name = QString::fromLatin1(section);
    if (name.isEmpty()) continue;
    if (o != window && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() &&
        !qobject_cast<QMenu*>(o))
      continue;  // a window of its own: translated under its own section
    // Every text translated before goes back unless the language has it too.
    QMap<QByteArray, std::optional<QString>> texts;
    for (const QByteArray& dyn : o->dynamicPropertyNames())
      if (dyn.startsWith(keptPrefix)) texts.insert(dyn.mid(sizeof keptPrefix - 1), std::nullopt);
    for (const auto& [property, text] : items.value(name)) {
      const QByteArray p = qtProperty(o, property);
      if (p.isEmpty()) continue;
      std::optional<QString>& slot = texts[p];
      // When two items map to one Qt property (Caption and Text on a button both give "text"), the
      // first in the file wins.
      if (!slot) slot = text;
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) applyText(o, it.key(), it.value());
  }
}

void TLocalizer::translate(QWidget* window) {
  if (!window) return;
  translateObjects(window);
  emit translated();
}

void TLocalizer::translateAll() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!qobject_cast<QMenu*>(w)) translateObjects(w);
  emit translated();
}
