/*
 * Builds the options dialog's three tabs and moves values between their controls and
 * TGlancerSettings. showEvent calls LoadControls on every show, so the controls start from the
 * stored settings and a cancelled edit is forgotten. Ok copies the current settings, overwrites
 * the fields the dialog owns, and passes the copy to TGlancer::AcceptOptions before it closes and
 * emits settingsAccepted. Paths pass through the installation code page on the way in
 * (fromCodePage) and on the way out (toCodePageString).
 */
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

#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "client/ui/filedialogs.h"
#include "client/ui/localecombobox.h"
#include "client/ui/localizer.h"
#include "client/ui/messages.h"
#include "glancer/glancer.h"

namespace {

// The box is parented to page, which owns and deletes it; the object name lets it be found by
// name.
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

// A tool window kept above other windows. CustomizeWindowHint drops the default title-bar buttons,
// so only the title and the close button are offered.
TOptionsForm::TOptionsForm(TGlancer& g, TLocalizer* l, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      glancer(g),
      localizer(l) {
  setObjectName("OptionsForm");
  setWindowTitle("Options");
  setBackgroundRole(QPalette::Button);

  Pages = new QTabWidget(this);
  Pages->setObjectName("Pages");

  // The page has no parent until addTab, which reparents it to the tab widget.
  auto* general = new QWidget;
  general->setObjectName("GeneralPage");
  auto* language = group("LanguageGroup", "Language", general);
  auto* languageLabel = new QLabel("Interface language:", language);
  languageLabel->setObjectName("LanguageLabel");
  LocaleCombo = new TLocaleComboBox(language, localizer);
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
  // Accepts 0 to 86400 seconds (one day). LoadControls puts 1 in place of 0 or any stored value
  // outside 1..86400.
  HideTimeoutSpin->setRange(0, 86400);
  auto* wl = new QHBoxLayout(glancerWindow);
  wl->addWidget(HideGlancerCheck, 1);
  wl->addWidget(HideTimeoutSpin);
  auto* winl = new QVBoxLayout(window);
  winl->addWidget(hotkeys);
  winl->addWidget(glancerWindow);
  ArticleEngineCheck = new QCheckBox("Show articles through the web engine", window);
  ArticleEngineCheck->setObjectName("ArticleEngineCheck");
  winl->addWidget(ArticleEngineCheck);
  SpeechCheck =
      new QCheckBox("Speak words that have no recorded sound with the speech synthesizer", window);
  SpeechCheck->setObjectName("SpeechCheck");
  winl->addWidget(SpeechCheck);
  winl->addStretch(1);
  Pages->addTab(window, "Window");

  auto* morfo = new QWidget;
  morfo->setObjectName("MorfologyPage");
  auto* morfoGroup = group("MorfologyGroup", "Morfology", morfo);
  MorfoCheck = new QCheckBox("Enable morfology processing", morfoGroup);
  MorfoCheck->setObjectName("MorfoCheck");
  AboutMcrButton = button("AboutMcrButton", "?", morfoGroup);
  // Keeps the "?" button narrow, so the check box beside it takes the rest of row 0.
  AboutMcrButton->setFixedWidth(24);
  auto* mcrLabel = new QLabel("MCR-dictionary for morfology processing :", morfoGroup);
  mcrLabel->setObjectName("McrFileLabel");
  McrFileEdit = new QLineEdit(morfoGroup);
  McrFileEdit->setObjectName("McrFileEdit");
  BrowseMcrButton = button("BrowseMcrButton", "Browse...", morfoGroup);
  auto* ml = new QGridLayout(morfoGroup);
  ml->addWidget(MorfoCheck, 0, 0);
  ml->addWidget(AboutMcrButton, 0, 1, Qt::AlignRight);
  // The label spans both columns of row 1. The edit and its Browse button share row 2, and the
  // check box and "?" share row 0.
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
  // Fixed at 344 by 196, or larger in each direction where the layout's size hint needs it; e.g. a
  // hint of 400 by 180 gives 400 by 196.
  setFixedSize(QSize(344, 196).expandedTo(sizeHint()));

  connect(OkButton, &QPushButton::clicked, this, &TOptionsForm::Ok);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(BrowseDictSetFileButton, &QPushButton::clicked, this, &TOptionsForm::BrowseDictSetFile);
  connect(BrowseMcrButton, &QPushButton::clicked, this, &TOptionsForm::BrowseMcr);
  connect(AboutMcrButton, &QPushButton::clicked, this, &TOptionsForm::AboutMcr);
  // Without a localizer the texts stay English; with one, TranslateTexts runs again on each
  // translated signal.
  if (localizer) connect(localizer, &TLocalizer::translated, this, &TOptionsForm::TranslateTexts);
  TranslateTexts();
}

// The controls are refilled before the base class shows the dialog, so values from an earlier
// cancelled edit are never seen.
void TOptionsForm::showEvent(QShowEvent* event) {
  LoadControls();
  QDialog::showEvent(event);
}

void TOptionsForm::LoadControls() {
  const TGlancerSettings& s = glancer.Settings;
  DictSetFileEdit->setText(fromCodePage(s.DictSetFile));
  CtrlCCCheck->setChecked(s.CtrlCC);
  CtrlInsInsCheck->setChecked(s.CtrlInsIns);
  HideGlancerCheck->setChecked(s.HideGlancer);
  // A missing or out-of-range value hides after one second (see hideInterval): so it
  // reads here, and OK does not store a delay the window never had.
  HideTimeoutSpin->setValue(s.HideTimeout >= 1 && s.HideTimeout <= 86400 ? s.HideTimeout : 1);
  // When morphology is unavailable, these controls are disabled but still filled from the
  // settings, so OK writes the stored values back unchanged.
  const bool available = glancer.State.MorphologyAvailable;
  MorfoCheck->setEnabled(available);
  McrFileEdit->setEnabled(available);
  BrowseMcrButton->setEnabled(available);
  MorfoCheck->setChecked(s.MorfoEnabled);
  McrFileEdit->setText(fromCodePage(s.McrFile));
  // Checked only when the stored name maps to the web engine. Any other name leaves it unchecked,
  // and OK then stores "native".
  ArticleEngineCheck->setChecked(TBrowser::articleEngineFromName(fromCodePage(s.ArticleEngine)) ==
                                 TBrowser::TArticleEngine::Web);
  SpeechCheck->setChecked(s.SpeechOn());
  LocaleCombo->refresh();
}

void TOptionsForm::Ok() {
  // Starting from a copy of the current settings keeps every field the dialog has no control for.
  TGlancerSettings edited = glancer.Settings;
  edited.DictSetFile = toCodePageString(DictSetFileEdit->text());
  edited.CtrlCC = CtrlCCCheck->isChecked();
  edited.CtrlInsIns = CtrlInsInsCheck->isChecked();
  edited.HideGlancer = HideGlancerCheck->isChecked();
  edited.HideTimeout = HideTimeoutSpin->value();
  edited.MorfoEnabled = MorfoCheck->isChecked();
  edited.McrFile = toCodePageString(McrFileEdit->text());
  edited.ArticleEngine = ArticleEngineCheck->isChecked() ? "web" : "native";
  edited.Speech = SpeechCheck->isChecked() ? "on" : "off";
  // accept runs only after AcceptOptions has stored the settings. settingsAccepted carries
  // !renamed, so a rename reported by AcceptOptions means the set file is not saved again.
  const bool renamed = glancer.AcceptOptions(edited);
  accept();
  emit settingsAccepted(!renamed);
}

void TOptionsForm::BrowseDictSetFile() {
  // The filter is written as description|pattern pairs. Only the first chosen file is used, and an
  // empty list leaves the edit as it was.
  const QStringList files = TFileDialogs::current().openFileNames(
      this, localized("SetFileTitle", "Set Glancer dictionary set..."),
      localized("SetFileFilter", "INI files|*.ini|All files|*.*"), false);
  // The chosen path is made absolute before it goes into the edit.
  if (!files.isEmpty()) DictSetFileEdit->setText(QFileInfo(files.first()).absoluteFilePath());
}

void TOptionsForm::BrowseMcr() {
  const QStringList files =
      TFileDialogs::current().openFileNames(this, localized("McrFileTitle", "MCR file"),
                                            localized("McrFileFilter", "MCR files|*.mcr"), false);
  // Like the set file: the first chosen file, made absolute; nothing chosen changes nothing.
  if (!files.isEmpty()) McrFileEdit->setText(QFileInfo(files.first()).absoluteFilePath());
}

QString TOptionsForm::AboutMcrText() {
  return localized(
      "AboutMCR",
      "Morphology by Hunspell, with the irregular forms of WordNet (Princeton University).");
}

void TOptionsForm::AboutMcr() { TMessages::current().information(this, "MCR", AboutMcrText()); }

void TOptionsForm::TranslateTexts() {
  modifiedText = localized("OptionsModified", "Modified");
  needRestartText = localized("OptionsModifiedNeedRestart", "Modified, need to restart");
}
