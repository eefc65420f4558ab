// The localizer over real language files (Treeconf.so loaded by name) in a temporary
// folder: translation and back, the file names it looks for, messages, the stored id.
#include "client/ui/localizer.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "client/ui/localecombobox.h"
#include "client/ui/localeids.h"
#include "client/ui/tests/uitests.h"

namespace {

class TTestForm : public QWidget {
  Q_OBJECT
 public:
  TTestForm() {
    setObjectName("TestForm");
    setWindowTitle("Test window");
    auto* layout = new QVBoxLayout(this);
    ok = new QPushButton("OK", this);
    ok->setObjectName("OkButton");
    ok->setToolTip("Close the window");
    cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    label = new QLabel("Name:", this);
    label->setObjectName("NameLabel");
    group = new QGroupBox("Language", this);
    group->setObjectName("LangGroup");
    edit = new QLineEdit(this);
    edit->setObjectName("NameEdit");
    edit->setPlaceholderText("type a name");
    tabs = new QTabWidget(this);
    page = new QWidget;
    page->setObjectName("GeneralPage");
    tabs->addTab(page, "General");
    action = new QAction("&Open", this);
    action->setObjectName("OpenAction");
    action->setToolTip("Open a card");
    menu = new QMenu("&File", this);
    menu->setObjectName("FileMenu");
    menu->addAction(action);
    for (QWidget* w :
         {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(label),
          static_cast<QWidget*>(group), static_cast<QWidget*>(edit), static_cast<QWidget*>(tabs)})
      layout->addWidget(w);
  }
  QPushButton* ok;
  QPushButton* cancel;
  QLabel* label;
  QGroupBox* group;
  QLineEdit* edit;
  QTabWidget* tabs;
  QWidget* page;
  QAction* action;
  QMenu* menu;
};

// The section of a window: its class name.
QByteArray section(const QWidget& w) { return w.metaObject()->className(); }

void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QByteArray readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray russian(const QByteArray& sectionName) {
  return "[" + sectionName +
         "]\n"
         "TestForm.Caption=Тестовое окно\n"
         "OkButton.Caption=ОК\n"
         "OkButton.Hint=Закрыть окно\n"
         "NameLabel.Caption=Имя:\n"
         "LangGroup.Caption=Язык\n"
         "NameEdit.PlaceholderText=введите имя\n"
         "GeneralPage.Caption=Общие\n"
         "OpenAction.Caption=&Открыть\n"
         "OpenAction.Hint=Открыть карточку\n"
         "FileMenu.Caption=&Файл\n"
         "Nobody.Caption=nothing of this window\n"
         "OkButton.NoSuchProperty=ignored\n"
         "\n"
         "[Custom-Messages]\n"
         "Activate=Включить\n"
         "Found=в %1 словаре|в %1 словарях|в %1 словарях\n"
         "Short=%1 раз\n"
         "TwoLines=первая\\nвторая\n";
}

}  // namespace

QString LocalizerTest::program() const { return dir->filePath("Prog"); }

void LocalizerTest::init() {
  dir = std::make_unique<QTemporaryDir>();
  QVERIFY(dir->isValid());
}

void LocalizerTest::translatesAndGoesBackToEnglish() {
  TTestForm form;
  writeText(dir->filePath("Prog_RUS.lng"), russian(section(form)));
  TLocalizer localizer;
  localizer.setProgramFile(program());
  QSignalSpy translated(&localizer, &TLocalizer::translated);

  localizer.setLocaleId(1049);
  QCOMPARE(localizer.localeId(), 1049);
  QCOMPARE(localizer.languageFile(), dir->filePath("Prog_RUS.lng"));
  localizer.translate(&form);
  QCOMPARE(translated.size(), 1);
  QCOMPARE(form.windowTitle(), QString("Тестовое окно"));
  QCOMPARE(form.ok->text(), QString("ОК"));
  QCOMPARE(form.ok->toolTip(), QString("Закрыть окно"));
  QCOMPARE(form.cancel->text(), QString("Cancel"));  // not in the file
  QCOMPARE(form.label->text(), QString("Имя:"));
  QCOMPARE(form.group->title(), QString("Язык"));
  QCOMPARE(form.edit->placeholderText(), QString("введите имя"));
  QCOMPARE(form.tabs->tabText(0), QString("Общие"));
  QCOMPARE(form.action->text(), QString("&Открыть"));
  QCOMPARE(form.action->toolTip(), QString("Открыть карточку"));
  QCOMPARE(form.menu->title(), QString("&Файл"));

  // Translating again changes nothing.
  localizer.translate(&form);
  QCOMPARE(form.ok->text(), QString("ОК"));

  localizer.setLocaleId(1033);
  QVERIFY(localizer.languageFile().isEmpty());
  localizer.translateAll();
  QCOMPARE(translated.size(), 3);
  QCOMPARE(form.windowTitle(), QString("Test window"));
  QCOMPARE(form.ok->text(), QString("OK"));
  QCOMPARE(form.ok->toolTip(), QString("Close the window"));
  QCOMPARE(form.label->text(), QString("Name:"));
  QCOMPARE(form.group->title(), QString("Language"));
  QCOMPARE(form.edit->placeholderText(), QString("type a name"));
  QCOMPARE(form.tabs->tabText(0), QString("General"));
  QCOMPARE(form.action->text(), QString("&Open"));
  QCOMPARE(form.action->toolTip(), QString("Open a card"));
  QCOMPARE(form.menu->title(), QString("&File"));
}

// A text the program sets after a translation is its own: switching the language
// back leaves it, and it is the text English shows from then on.
void LocalizerTest::programTextsSurviveASwitch() {
  TTestForm form;
  writeText(dir->filePath("Prog_RUS.lng"), russian(section(form)));
  TLocalizer localizer;
  localizer.setProgramFile(program());
  localizer.setLocaleId(1049);
  localizer.translate(&form);
  form.label->setText("Surname:");
  localizer.setLocaleId(1033);
  localizer.translate(&form);
  QCOMPARE(form.label->text(), QString("Surname:"));
  localizer.setLocaleId(1049);
  localizer.translate(&form);
  QCOMPARE(form.label->text(), QString("Имя:"));
  localizer.setLocaleId(1033);
  localizer.translate(&form);
  QCOMPARE(form.label->text(), QString("Surname:"));
}

void LocalizerTest::languageFileLookup_data() {
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<int>("id");
  QTest::addColumn<QString>("expected");
  QTest::newRow("three letters first")
      << QStringList{"Prog_RUS.lng", "Prog_RU.lng"} << 1049 << "Prog_RUS.lng";
  QTest::newRow("then two") << QStringList{"Prog_RU.lng"} << 1049 << "Prog_RU.lng";
  QTest::newRow("two letters serve a region")
      << QStringList{"Prog_DE.lng"} << 3079 << "Prog_DE.lng";
  QTest::newRow("another region's file is not") << QStringList{"Prog_DEU.lng"} << 3079 << "";
  QTest::newRow("none: untranslated") << QStringList{} << 1049 << "";
  QTest::newRow("named after the program") << QStringList{"Other_RUS.lng"} << 1049 << "";
  QTest::newRow("a folder is no file") << QStringList{"Prog_RUS.lng/"} << 1049 << "";
}

void LocalizerTest::languageFileLookup() {
  QFETCH(QStringList, files);
  QFETCH(int, id);
  QFETCH(QString, expected);
  for (const QString& f : files) {
    if (f.endsWith('/'))
      QVERIFY(QDir(dir->path()).mkdir(f.chopped(1)));
    else
      writeText(dir->filePath(f), "[Custom-Messages]\nActivate=" + f.toUtf8() + "\n");
  }
  TLocalizer localizer;
  // The extension of the program file is not part of the name.
  localizer.setProgramFile(dir->filePath("Prog.bin"));
  const QString want = expected.isEmpty() ? QString() : dir->filePath(expected);
  QCOMPARE(localizer.languageFileFor(id), want);
  localizer.setLocaleId(id);
  QCOMPARE(localizer.languageFile(), want);
  QCOMPARE(localizer.message("Activate", "Activate"), expected.isEmpty() ? "Activate" : expected);
}

void LocalizerTest::messages() {
  writeText(dir->filePath("Prog_RUS.lng"), russian("TTestForm"));
  TLocalizer localizer;
  localizer.setProgramFile(program());
  localizer.setLocaleId(1033);
  QCOMPARE(localizer.message("Activate", "Activate"), QString("Activate"));
  localizer.setLocaleId(1049);
  QCOMPARE(localizer.message("Activate", "Activate"), QString("Включить"));
  QCOMPARE(localizer.message("TwoLines", ""), QString("первая\nвторая"));
  QCOMPARE(localizer.message("Deactivate", "Deactivate"), QString("Deactivate"));
  QCOMPARE(localizer.message("", "empty key"), QString("empty key"));
}

void LocalizerTest::pluralForms_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<int>("n");
  QTest::addColumn<QString>("expected");
  QTest::newRow("English one") << 1033 << 1 << "in 1 dictionary";
  QTest::newRow("English other") << 1033 << 0 << "in 0 dictionaries";
  QTest::newRow("Russian 1") << 1049 << 1 << "в 1 словаре";
  QTest::newRow("Russian 21") << 1049 << 21 << "в 21 словаре";
  QTest::newRow("Russian 3") << 1049 << 3 << "в 3 словарях";
  QTest::newRow("Russian 11") << 1049 << 11 << "в 11 словарях";
  QTest::newRow("Russian 12") << 1049 << 12 << "в 12 словарях";
  QTest::newRow("Russian 111") << 1049 << 111 << "в 111 словарях";
}

void LocalizerTest::pluralForms() {
  QFETCH(int, id);
  QFETCH(int, n);
  QFETCH(QString, expected);
  writeText(dir->filePath("Prog_RUS.lng"), russian("TTestForm"));
  TLocalizer localizer;
  localizer.setProgramFile(program());
  localizer.setLocaleId(id);
  QCOMPARE(localizer.plural("Found", n, "in %1 dictionary|in %1 dictionaries"), expected);
  // An item with fewer forms than the language has: English stands in where it lacks.
  QCOMPARE(localizer.plural("Short", 5, "%1 time|%1 times"), QString("5 times"));
  QCOMPARE(localizer.plural("Short", 1, "%1 time|%1 times"),
           id == 1049 ? QString("1 раз") : QString("1 time"));
  QCOMPARE(TLocalizer::pluralForm(1045, 22), 1);  // Polish: 22 takes the "few" form
  QCOMPARE(TLocalizer::pluralForm(1045, 25), 2);
}

void LocalizerTest::localeIdStored() {
  const QString settings = dir->filePath("Prog.ini");
  TLocalizer localizer;
  localizer.setProgramFile(program());
  localizer.setSettingsFile(settings);
  QCOMPARE(localizer.storedLocaleId(), -1);  // no file

  writeText(settings, "[SYSTEM]\r\nWorkDir=/opt/x\r\n\r\n");
  QCOMPARE(localizer.storedLocaleId(), -1);  // no Locale section
  localizer.setLocaleId(1049);
  QVERIFY(localizer.storeLocaleId());
  QCOMPARE(readText(settings),
           QByteArray("[SYSTEM]\r\nWorkDir=/opt/x\r\n\r\n[Locale]\r\nLocaleID=1049\r\n\r\n"));
  QCOMPARE(localizer.storedLocaleId(), 1049);

  // -1 and ids not known here mean the user's default locale.
  const int userDefault = localeIdOf(QLocale::system());
  for (int id : {-1, 16777215, 4242}) {
    localizer.setLocaleId(id);
    QCOMPARE(localizer.localeId(), userDefault);
  }

  // A missing file is created; an unwritable place fails.
  QFile::remove(settings);
  localizer.setLocaleId(1049);
  QVERIFY(localizer.storeLocaleId());
  QCOMPARE(readText(settings), QByteArray("[Locale]\r\nLocaleID=1049\r\n\r\n"));
  localizer.setSettingsFile(dir->filePath("no-such-folder/Prog.ini"));
  QVERIFY(!localizer.storeLocaleId());
}

void LocalizerTest::chooserListsLanguagesWithFiles() {
  TTestForm form;
  writeText(dir->filePath("Prog_RUS.lng"), russian(section(form)));
  writeText(dir->filePath("Prog_DE.lng"), "[" + section(form) + "]\nOkButton.text=Gut\n");
  TLocalizer localizer;
  localizer.setProgramFile(program());
  localizer.setLocaleId(1033);
  TLocaleComboBox combo(nullptr, &localizer);
  QStringList names;
  for (int i = 0; i < combo.count(); ++i) names << combo.itemText(i);
  QCOMPARE(names, (QStringList{"English", "Русский", "Deutsch"}));
  QCOMPARE(combo.selectedLocaleId(), 1033);

  QSignalSpy translated(&localizer, &TLocalizer::translated);
  emit combo.activated(1);
  QCOMPARE(localizer.localeId(), 1049);
  QCOMPARE(translated.size(), 1);
  QCOMPARE(form.ok->text(), QString("ОК"));
  combo.refresh();
  QCOMPARE(combo.selectedLocaleId(), 1049);

  // The German file names the Qt property itself; the two names meet on one text.
  emit combo.activated(2);
  QCOMPARE(form.ok->text(), QString("Gut"));
  QCOMPARE(form.ok->toolTip(), QString("Close the window"));
  QCOMPARE(form.label->text(), QString("Name:"));  // not in the German file
  emit combo.activated(0);
  QCOMPARE(form.ok->text(), QString("OK"));
}

#include "localizer_test.moc"
