/*
 * Builds a three-tab options dialog and moves settings between its controls and edited_, a
 * TLexaroSettings copy that the dialog owns. Each showing runs LoadControls, which copies the
 * shell's settings into edited_ and fills the controls while loading_ keeps markModified quiet.
 * After that, user changes set modified_ and show a note in OptionsStateLabel. OK calls Apply only
 * when modified_ is set; Apply writes the controls back into edited_ and hands it to the shell
 * with TakeOptions. Cancel rejects without touching the shell, and the next showing reloads from
 * the shell anyway.
 */
#include "lexaro/optionsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "client/ui/localecombobox.h"
#include "client/ui/messages.h"
#include "lexaro/shell.h"

TOptionsForm::TOptionsForm(TLexaroShell& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
  setWindowTitle("Options");
  // The title-bar hints are listed one by one, so the frame gets only a title, a system menu and a
  // close button.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setMinimumWidth(400);
  auto* box = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  box->addWidget(Pages, 1);

  // General
  auto* general = new QWidget(Pages);
  auto* gbox = new QVBoxLayout(general);
  auto* workGroup = new QGroupBox("Working directory", general);
  auto* wl = new QHBoxLayout(workGroup);
  auto* workLabel = new QLabel("Current:", workGroup);
  WorkDirEdit = new QLineEdit(workGroup);
  // The directory is shown but cannot be changed here, and the browse button stays disabled. Apply
  // still writes this text back, so it returns the value LoadControls put in.
  WorkDirEdit->setReadOnly(true);
  BrowseWorkDirButton = new QPushButton("Browse ...", workGroup);
  BrowseWorkDirButton->setEnabled(false);
  wl->addWidget(workLabel);
  wl->addWidget(WorkDirEdit, 1);
  wl->addWidget(BrowseWorkDirButton);
  auto* wikiGroup = new QGroupBox("Wikipedia", general);
  auto* kl = new QHBoxLayout(wikiGroup);
  auto* wikiLabel = new QLabel("Wikipedia URL:", wikiGroup);
  WikipediaURLEdit = new QLineEdit(wikiGroup);
  kl->addWidget(wikiLabel);
  kl->addWidget(WikipediaURLEdit, 1);
  auto* langGroup = new QGroupBox("Language", general);
  auto* ll = new QHBoxLayout(langGroup);
  auto* langLabel = new QLabel("Interface language:", langGroup);
  LocaleCombo = new TLocaleComboBox(langGroup);
  ll->addWidget(langLabel);
  ll->addWidget(LocaleCombo, 1);
  gbox->addWidget(workGroup);
  gbox->addWidget(wikiGroup);
  ArticleEngineCheck = new QCheckBox("Show articles through the web engine", general);
  ArticleEngineCheck->setObjectName("ArticleEngineCheck");
  gbox->addWidget(ArticleEngineCheck);
  SpeechCheck =
      new QCheckBox("Speak words that have no recorded sound with the speech synthesizer", general);
  SpeechCheck->setObjectName("SpeechCheck");
  gbox->addWidget(SpeechCheck);
  gbox->addWidget(langGroup);
  gbox->addStretch(1);
  Pages->addTab(general, "General");

  // Word list
  auto* words = new QWidget(Pages);
  auto* wbox = new QVBoxLayout(words);
  auto* listGroup = new QGroupBox("Word list", words);
  auto* form = new QFormLayout(listGroup);
  RestoreLastKeyCheck = new QCheckBox("Save and restore last typed key at startup", listGroup);
  RestoreLayoutCheck = new QCheckBox("Save and restore keyboard layout at startup", listGroup);
  QuerySizeSpin = new QSpinBox(listGroup);
  // A query delay of 0 is allowed; the query form then refreshes the key list at once instead of
  // starting its timer.
  QuerySizeSpin->setRange(0, 1000);
  QueryDelaySpin = new QSpinBox(listGroup);
  QueryDelaySpin->setRange(0, 1000);
  UseKeyHistoryCheck = new QCheckBox("Save history of keys typed in", listGroup);
  KeyHistorySizeSpin = new QSpinBox(listGroup);
  // QSpinBox clamps values set outside its range. A stored history size of 1 shows as 2, and it is
  // saved as 2 if the dialog is accepted as modified.
  KeyHistorySizeSpin->setRange(2, 100);
  form->addRow(RestoreLastKeyCheck);
  form->addRow(RestoreLayoutCheck);
  auto* sizeLabel = new QLabel("Maximum number of keys in key list:", listGroup);
  auto* delayLabel = new QLabel("Key list typing delay in ms:", listGroup);
  auto* historyLabel = new QLabel("Maximum size of keys history list", listGroup);
  form->addRow(sizeLabel, QuerySizeSpin);
  form->addRow(delayLabel, QueryDelaySpin);
  form->addRow(UseKeyHistoryCheck);
  form->addRow(historyLabel, KeyHistorySizeSpin);
  WordFormsCheck =
      new QCheckBox("Offer dictionary forms and spelling suggestions in key list", listGroup);
  form->addRow(WordFormsCheck);
  wbox->addWidget(listGroup);
  wbox->addStretch(1);
  Pages->addTab(words, "Word list");

  // View
  auto* view = new QWidget(Pages);
  auto* vbox = new QVBoxLayout(view);
  auto* barGroup = new QGroupBox("Dictionary panel", view);
  auto* bl = new QVBoxLayout(barGroup);
  ImagesRadioButton = new QRadioButton("Show images on dictionary buttons", barGroup);
  TextRadioButton = new QRadioButton("Show text labels on dictionary buttons", barGroup);
  ImagesTextRadioButton =
      new QRadioButton("Show both text and images on dictionary buttons", barGroup);
  bl->addWidget(ImagesRadioButton);
  bl->addWidget(TextRadioButton);
  bl->addWidget(ImagesTextRadioButton);
  vbox->addWidget(barGroup);
  vbox->addStretch(1);
  Pages->addTab(view, "View");

  auto* bottom = new QHBoxLayout;
  OptionsStateLabel = new QLabel(this);
  OkButton = new QPushButton("OK", this);
  OkButton->setDefault(true);
  OkButton->setAutoDefault(true);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setAutoDefault(false);
  bottom->addWidget(OptionsStateLabel, 1);
  bottom->addWidget(OkButton);
  bottom->addWidget(CancelButton);
  box->addLayout(bottom);

  connect(OkButton, &QPushButton::clicked, this, &TOptionsForm::accept);
  connect(CancelButton, &QPushButton::clicked, this, &TOptionsForm::reject);
  // textEdited fires only for user edits, not for setText in LoadControls. The toggled and
  // valueChanged signals below also fire for programmatic changes, which is why markModified
  // checks loading_.
  connect(WikipediaURLEdit, &QLineEdit::textEdited, this, &TOptionsForm::markModified);
  connect(ArticleEngineCheck, &QCheckBox::toggled, this, &TOptionsForm::markModified);
  connect(SpeechCheck, &QCheckBox::toggled, this, &TOptionsForm::markModified);
  for (QCheckBox* c :
       {RestoreLastKeyCheck, RestoreLayoutCheck, UseKeyHistoryCheck, WordFormsCheck}) {
    connect(c, &QCheckBox::toggled, this, &TOptionsForm::markModified);
  }
  for (QSpinBox* s : {QuerySizeSpin, QueryDelaySpin, KeyHistorySizeSpin}) {
    connect(s, &QSpinBox::valueChanged, this, &TOptionsForm::markModified);
  }
  for (QRadioButton* r : {ImagesRadioButton, TextRadioButton, ImagesTextRadioButton}) {
    // Switching between radio buttons emits toggled on both the old and the new button, so
    // markModified may run twice; it only sets a flag, so this is harmless.
    connect(r, &QRadioButton::toggled, this, &TOptionsForm::markModified);
  }

  const QList<QPair<QObject*, const char*>> names = {
      {this, "OptionsForm"},
      {Pages, "OptionsPages"},
      {general, "GeneralPage"},
      {words, "WordListPage"},
      {view, "ViewPage"},
      {workGroup, "WorkDirGroup"},
      {workLabel, "WorkDirLabel"},
      {WorkDirEdit, "WorkDirEdit"},
      {BrowseWorkDirButton, "BrowseWorkDirButton"},
      {wikiGroup, "WikipediaGroup"},
      {wikiLabel, "WikipediaURLLabel"},
      {WikipediaURLEdit, "WikipediaURLEdit"},
      {langGroup, "LanguageGroup"},
      {langLabel, "LocaleLabel"},
      {LocaleCombo, "LocaleCombo"},
      {listGroup, "WordListGroup"},
      {RestoreLastKeyCheck, "RestoreLastKeyCheck"},
      {RestoreLayoutCheck, "RestoreLayoutCheck"},
      {sizeLabel, "QuerySizeLabel"},
      {QuerySizeSpin, "QuerySizeSpin"},
      {delayLabel, "QueryDelayLabel"},
      {QueryDelaySpin, "QueryDelaySpin"},
      {UseKeyHistoryCheck, "UseKeyHistoryCheck"},
      {WordFormsCheck, "WordFormsCheck"},
      {historyLabel, "KeyHistorySizeLabel"},
      {KeyHistorySizeSpin, "KeyHistorySizeSpin"},
      {barGroup, "DictPanelGroup"},
      {ImagesRadioButton, "ImagesRadioButton"},
      {TextRadioButton, "TextRadioButton"},
      {ImagesTextRadioButton, "ImagesTextRadioButton"},
      {OptionsStateLabel, "OptionsStateLabel"},
      {OkButton, "OkButton"},
      {CancelButton, "CancelButton"},
  };
  // Each pair gives its widget a fixed object name. ArticleEngineCheck and SpeechCheck got theirs
  // when they were created.
  for (auto [object, name] : names) object->setObjectName(name);
}

void TOptionsForm::LoadControls() {
  // Set before any setter below, so the signals they emit do not mark the dialog modified.
  loading_ = true;
  // The dialog edits a fresh copy on every load, so edits from a cancelled showing never reach the
  // next one.
  edited_ = shell_.OptionsCopy();
  const TLexaroSettings& s = edited_;
  WorkDirEdit->setText(fromCodePage(s.WorkDir));
  WikipediaURLEdit->setText(fromCodePage(s.WikipediaURL));
  // The stored engine name goes through TBrowser::articleEngineFromName. Only a name that maps to
  // Web checks the box; every other engine leaves it unchecked.
  ArticleEngineCheck->setChecked(TBrowser::articleEngineFromName(fromCodePage(s.ArticleEngine)) ==
                                 TBrowser::TArticleEngine::Web);
  SpeechCheck->setChecked(s.SpeechOn());
  QuerySizeSpin->setValue(s.QuerySize);
  QueryDelaySpin->setValue(s.QueryDelay);
  KeyHistorySizeSpin->setValue(s.KeyHistorySize);
  RestoreLayoutCheck->setChecked(s.RestoreLayout);
  RestoreLastKeyCheck->setChecked(s.RestoreLastKey);
  UseKeyHistoryCheck->setChecked(s.UseKeyHistory);
  WordFormsCheck->setChecked(s.WordForms);
  // The radio buttons share a group box and are auto-exclusive, so the last setChecked wins. Image
  // only checks Images, text only checks Text, and both check ImagesText last. With neither flag
  // set, no button is touched and the previous check stays; on the first showing that means none
  // is checked.
  const bool image = s.DictBarImage != 0;
  const bool text = s.DictBarText != 0;
  if (image) ImagesRadioButton->setChecked(true);
  if (text) TextRadioButton->setChecked(true);
  if (image && text) ImagesTextRadioButton->setChecked(true);
  LocaleCombo->refresh();
  loading_ = false;
  // Cleared after loading, so a dialog that is opened and then accepted without edits counts as
  // unmodified.
  modified_ = false;
  OptionsStateLabel->clear();
}

void TOptionsForm::markModified() {
  // Signals raised by LoadControls are ignored here.
  if (loading_) return;
  modified_ = true;
  OptionsStateLabel->setText(localized("OptionsModified", "Modified"));
}

void TOptionsForm::showEvent(QShowEvent* e) {
  // Reloading on every show makes exec always start from the shell's current settings, including
  // changes made since the last showing.
  LoadControls();
  QDialog::showEvent(e);
}

void TOptionsForm::accept() {
  // An unmodified OK skips Apply, so TakeOptions is not called. The dialog still closes as
  // Accepted, which the query form acts on.
  if (modified_) Apply();
  QDialog::accept();
}

void TOptionsForm::Apply() {
  TLexaroSettings& s = edited_;
  s.WorkDir = toCodePageString(WorkDirEdit->text());
  s.WikipediaURL = toCodePageString(WikipediaURLEdit->text());
  // The engine is written as "web" or "native". LoadControls maps it back through
  // articleEngineFromName.
  s.ArticleEngine = ArticleEngineCheck->isChecked() ? "web" : "native";
  s.Speech = SpeechCheck->isChecked() ? "on" : "off";
  s.QuerySize = QuerySizeSpin->value();
  s.QueryDelay = QueryDelaySpin->value();
  s.RestoreLayout = RestoreLayoutCheck->isChecked();
  s.RestoreLastKey = RestoreLastKeyCheck->isChecked();
  s.UseKeyHistory = UseKeyHistoryCheck->isChecked();
  s.KeyHistorySize = KeyHistorySizeSpin->value();
  s.WordForms = WordFormsCheck->isChecked();
  // This reverses LoadControls. ImagesText sets both flags, Images sets only the image flag, and
  // Text sets only the text flag. With no button checked, both flags are written as 0.
  const bool images = ImagesRadioButton->isChecked() || ImagesTextRadioButton->isChecked();
  const bool text = TextRadioButton->isChecked() || ImagesTextRadioButton->isChecked();
  s.DictBarImage = images ? 1 : 0;
  s.DictBarText = text ? 1 : 0;
  // The whole edited copy goes back to the shell, including fields this dialog never shows.
  shell_.TakeOptions(s);
}
