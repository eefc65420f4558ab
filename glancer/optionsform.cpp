#include "glancer/optionsform.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/ui/codepage.h"
#include "client/ui/filedialogs.h"
#include "client/ui/localecombobox.h"
#include "client/ui/localizer.h"
#include "glancer/hintform.h"

namespace {

QGroupBox* group(const char* name, const QString& title, QWidget* page) {
  auto* g = new QGroupBox(title, page);
  g->setObjectName(name);
  return g;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

TOptionsForm::TOptionsForm(THintForm* h, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      hint(h) {
  setObjectName("OptionsForm");
  setWindowTitle("Options");
  setBackgroundRole(QPalette::Button);

  Pages = new QTabWidget(this);
  Pages->setObjectName("Pages");

  auto* general = new QWidget;
  general->setObjectName("GeneralPage");
  auto* language = group("LanguageGroup", "Language", general);
  auto* languageLabel = new QLabel("Interface language:", language);
  languageLabel->setObjectName("LanguageLabel");
  LocaleCombo = new TLocaleComboBox(language, hint->Localizer());
  LocaleCombo->setObjectName("LocaleCombo");
  auto* ll = new QHBoxLayout(language);
  ll->addWidget(languageLabel);
  ll->addWidget(LocaleCombo, 1);
  auto* setFile = group("DictSetFileGroup", "Dictionary set file", general);
  DictSetFileEdit = new QLineEdit(setFile);
  DictSetFileEdit->setObjectName("DictSetFileEdit");
  BrowseDictSetFileButton = button("BrowseDictSetFileButton", "Browse...", setFile);
  auto* sl = new QHBoxLayout(setFile);
  sl->addWidget(DictSetFileEdit, 1);
  sl->addWidget(BrowseDictSetFileButton);
  auto* gl = new QVBoxLayout(general);
  gl->addWidget(language);
  gl->addWidget(setFile);
  gl->addStretch(1);
  Pages->addTab(general, "General");

  auto* window = new QWidget;
  window->setObjectName("WindowPage");
  auto* hotkeys = group("HotkeysGroup", "Global hotkeys", window);
  CtrlInsInsCheck = new QCheckBox("Ctrl + Ins + Ins", hotkeys);
  CtrlInsInsCheck->setObjectName("CtrlInsInsCheck");
  CtrlCCCheck = new QCheckBox("Ctrl + C + C", hotkeys);
  CtrlCCCheck->setObjectName("CtrlCCCheck");
  auto* hl = new QHBoxLayout(hotkeys);
  hl->addWidget(CtrlInsInsCheck);
  hl->addWidget(CtrlCCCheck);
  auto* glancerWindow = group("GlancerWindowGroup", "Glancer window", window);
  HideGlancerCheck =
      new QCheckBox("Hide Glancer window after timeout (in seconds):", glancerWindow);
  HideGlancerCheck->setObjectName("HideGlancerCheck");
  HideTimeoutSpin = new QSpinBox(glancerWindow);
  HideTimeoutSpin->setObjectName("HideTimeoutSpin");
  HideTimeoutSpin->setRange(0, 86400);
  auto* wl = new QHBoxLayout(glancerWindow);
  wl->addWidget(HideGlancerCheck, 1);
  wl->addWidget(HideTimeoutSpin);
  auto* winl = new QVBoxLayout(window);
  winl->addWidget(hotkeys);
  winl->addWidget(glancerWindow);
  winl->addStretch(1);
  Pages->addTab(window, "Window");

  auto* morfo = new QWidget;
  morfo->setObjectName("MorfologyPage");
  auto* morfoGroup = group("MorfologyGroup", "Morfology", morfo);
  MorfoCheck = new QCheckBox("Enable morfology processing", morfoGroup);
  MorfoCheck->setObjectName("MorfoCheck");
  AboutMcrButton = button("AboutMcrButton", "?", morfoGroup);
  AboutMcrButton->setFixedWidth(24);
  auto* mcrLabel = new QLabel("MCR-dictionary for morfology processing :", morfoGroup);
  mcrLabel->setObjectName("McrFileLabel");
  McrFileEdit = new QLineEdit(morfoGroup);
  McrFileEdit->setObjectName("McrFileEdit");
  BrowseMcrButton = button("BrowseMcrButton", "Browse...", morfoGroup);
  auto* ml = new QGridLayout(morfoGroup);
  ml->addWidget(MorfoCheck, 0, 0);
  ml->addWidget(AboutMcrButton, 0, 1, Qt::AlignRight);
  ml->addWidget(mcrLabel, 1, 0, 1, 2);
  ml->addWidget(McrFileEdit, 2, 0);
  ml->addWidget(BrowseMcrButton, 2, 1);
  auto* mol = new QVBoxLayout(morfo);
  mol->addWidget(morfoGroup);
  mol->addStretch(1);
  Pages->addTab(morfo, "Morfology");

  OptionsStateLabel = new QLabel(this);
  OptionsStateLabel->setObjectName("OptionsStateLabel");
  OkButton = button("OkButton", "OK", this);
  OkButton->setDefault(true);
  CancelButton = button("CancelButton", "Cancel", this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(OptionsStateLabel, 1);
  bottom->addWidget(OkButton);
  bottom->addWidget(CancelButton);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(6, 6, 6, 6);
  all->addWidget(Pages, 1);
  all->addLayout(bottom);
  setFixedSize(QSize(344, 196).expandedTo(sizeHint()));

  connect(OkButton, &QPushButton::clicked, this, &TOptionsForm::Ok);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(BrowseDictSetFileButton, &QPushButton::clicked, this, &TOptionsForm::BrowseDictSetFile);
  connect(BrowseMcrButton, &QPushButton::clicked, this, &TOptionsForm::BrowseMcr);
  connect(AboutMcrButton, &QPushButton::clicked, this, &TOptionsForm::AboutMcr);

  hint->setOptionsForm(this);
  hint->StartUp();
}

void TOptionsForm::showEvent(QShowEvent* event) {
  LoadControls();
  QDialog::showEvent(event);
}

void TOptionsForm::LoadControls() {
  TGlancer& g = hint->Glancer();
  DictSetFileEdit->setText(fromCodePage(g.GetStr("DICT", "DictSetFile")));
  CtrlCCCheck->setChecked(g.GetInt("WINDOW", "CtrlCC") != 0);
  CtrlInsInsCheck->setChecked(g.GetInt("WINDOW", "CtrlInsIns") != 0);
  HideGlancerCheck->setChecked(g.GetInt("WINDOW", "HideGlancer") != 0);
  // A missing or out-of-range value hides after one second (see ApplySettings): so it
  // reads here, and OK does not store a delay the window never had.
  const int timeout = g.GetInt("WINDOW", "HideTimeout");
  HideTimeoutSpin->setValue(timeout >= 1 && timeout <= 86400 ? timeout : 1);
  const bool available = g.State.MorphologyAvailable;
  MorfoCheck->setEnabled(available);
  McrFileEdit->setEnabled(available);
  BrowseMcrButton->setEnabled(available);
  MorfoCheck->setChecked(g.GetInt("MORFO", "Enabled") != 0);
  McrFileEdit->setText(fromCodePage(g.GetStr("MORFO", "McrFile")));
  LocaleCombo->refresh();
}

void TOptionsForm::Ok() {
  TGlancer& g = hint->Glancer();
  const std::string previous = g.GetStr("DICT", "DictSetFile");
  const std::string chosen = toCodePage(DictSetFileEdit->text()).toStdString();
  // A new set file name: the current list goes into the set it came from, and the
  // newly named file is read as it is.
  const bool renamed = chosen != previous;
  if (renamed) hint->SaveDictSet(previous, true);
  g.SetStr("DICT", "DictSetFile", chosen);
  g.SetInt("WINDOW", "CtrlCC", CtrlCCCheck->isChecked() ? 1 : 0);
  g.SetInt("WINDOW", "CtrlInsIns", CtrlInsInsCheck->isChecked() ? 1 : 0);
  g.SetInt("WINDOW", "HideGlancer", HideGlancerCheck->isChecked() ? 1 : 0);
  g.SetInt("WINDOW", "HideTimeout", HideTimeoutSpin->value());
  g.SetInt("MORFO", "Enabled", MorfoCheck->isChecked() ? 1 : 0);
  g.SetStr("MORFO", "McrFile", toCodePage(McrFileEdit->text()).toStdString());
  accept();
  hint->SaveSettings(!renamed);
  hint->ApplySettings();
}

void TOptionsForm::BrowseDictSetFile() {
  const QStringList files = TFileDialogs::current().openFileNames(
      this, "Set Glancer dictionary set...", "INI files|*.ini|All files|*.*", false);
  if (!files.isEmpty()) DictSetFileEdit->setText(QFileInfo(files.first()).absoluteFilePath());
}

void TOptionsForm::BrowseMcr() {
  const QStringList files =
      TFileDialogs::current().openFileNames(this, QString(), "MCR files|*.mcr", false);
  if (!files.isEmpty()) McrFileEdit->setText(QFileInfo(files.first()).absoluteFilePath());
}

void TOptionsForm::AboutMcr() { THintForm::messageBox()(this, "MCR", hint->AboutMcrText()); }

void TOptionsForm::TranslateTexts() {
  TLocalizer* l = hint->Localizer();
  modifiedText = l->message("OptionsModified", "Modified");
  needRestartText = l->message("OptionsModifiedNeedRestart", "Modified, need to restart");
}
