/*
 * Builds a modal dialog that shows one dictionary's information as two-column property and value
 * tables on five tabs: dictionary, sources, indexes, statistics and options. Fill copies the
 * information into info_ and loads every table from it. The source and index tabs each get a combo
 * with one item per entry, and changing that combo reloads the tab's table from the copy. ShowInfo
 * fills, translates and runs the dialog, and done drops the copy when it closes.
 */
#include "lexaro/infoform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "client/ui/codepage.h"
#include "client/ui/localizer.h"
#include "client/ui/messages.h"

// The read-only file field sits above a group box holding the tab pages; the group gets stretch
// factor 1, so it takes any extra height.
TInfoForm::TInfoForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Dictionary info");
  auto* box = new QVBoxLayout(this);
  FileLabel = new QLabel("Dictionary file:", this);
  FileEdit = new QLineEdit(this);
  FileEdit->setReadOnly(true);
  box->addWidget(FileLabel);
  box->addWidget(FileEdit);

  MetadataGroup = new QGroupBox("Dictionary metadata", this);
  auto* groupBox = new QVBoxLayout(MetadataGroup);
  MetadataPages = new QTabWidget(MetadataGroup);
  groupBox->addWidget(MetadataPages);
  box->addWidget(MetadataGroup, 1);

  DictionaryList = makeTable();
  MetadataPages->addTab(DictionaryList, "Dictionary");
  // Builds a tab page with a labelled combo row above a table, and writes the new widgets back
  // through the reference parameters so the named members are set; it needs MetadataPages to exist
  // already.
  auto page = [this](QLabel*& label, const QString& text, QComboBox*& combo, QTableWidget*& table,
                     const QString& tab, const char* name) {
    auto* w = new QWidget(MetadataPages);
    w->setObjectName(name);
    auto* v = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    label = new QLabel(text, w);
    combo = new QComboBox(w);
    row->addWidget(label);
    row->addWidget(combo, 1);
    v->addLayout(row);
    table = makeTable();
    v->addWidget(table, 1);
    MetadataPages->addTab(w, tab);
  };
  page(SourceLabel, "Source:", SourceCombo, SourceList, "Sources", "SourcesPage");
  page(IndexLabel, "Index:", IndexCombo, IndexList, "Indexes", "IndexesPage");
  StatisticsList = makeTable();
  MetadataPages->addTab(StatisticsList, "Statistics");
  OptionsList = makeTable();
  MetadataPages->addTab(OptionsList, "Options");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  box->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Fill blocks these signals while it refills the combos, so the handlers only run on changes
  // made afterwards; an index outside info_'s list, such as -1 on an empty combo, empties the
  // table instead of reading out of range.
  connect(IndexCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    fillTable(IndexList, i >= 0 && i < int(info_.Indexes.size()) ? &info_.Indexes[i] : nullptr);
  });
  connect(SourceCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    fillTable(SourceList, i >= 0 && i < int(info_.Sources.size()) ? &info_.Sources[i] : nullptr);
  });

  // Each control gets a fixed object name, in one pass after all of them exist.
  const QList<QPair<QObject*, const char*>> names = {
      {this, "InfoForm"},
      {FileEdit, "FileEdit"},
      {FileLabel, "FileLabel"},
      {MetadataGroup, "MetadataGroup"},
      {MetadataPages, "MetadataPages"},
      {DictionaryList, "DictionaryList"},
      {SourceCombo, "SourceCombo"},
      {SourceLabel, "SourceLabel"},
      {SourceList, "SourceList"},
      {IndexCombo, "IndexCombo"},
      {IndexLabel, "IndexLabel"},
      {IndexList, "IndexList"},
      {StatisticsList, "StatisticsList"},
      {OptionsList, "OptionsList"},
  };
  for (auto [object, name] : names) object->setObjectName(name);
  resize(440, 380);
}

// Sorting stays off so rows keep the order of the given pairs; editing is off, whole rows are
// selected, and the last column stretches past its starting width of 225.
QTableWidget* TInfoForm::makeTable() {
  auto* t = new QTableWidget(0, 2, this);
  t->setHorizontalHeaderLabels({"Property", "Value"});
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSortingEnabled(false);
  t->verticalHeader()->setVisible(false);
  t->setColumnWidth(0, 100);
  t->setColumnWidth(1, 225);
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

// Clearing the rows first means a null pointer leaves an empty table; otherwise there is one row
// per pair, name then value, each converted from the code page.
void TInfoForm::fillTable(QTableWidget* table, const TNameValues* values) {
  table->setRowCount(0);
  if (!values) return;
  table->setRowCount(int(values->size()));
  for (int i = 0; i < int(values->size()); ++i) {
    table->setItem(i, 0, new QTableWidgetItem(fromCodePage((*values)[i].first)));
    table->setItem(i, 1, new QTableWidgetItem(fromCodePage((*values)[i].second)));
  }
}

// info_ keeps a copy so the combo handlers can still look up entries after the caller's object is
// gone.
void TInfoForm::Fill(const TDictInformation& info) {
  info_ = info;
  FileEdit->setText(fromCodePage(info_.FileName));
  fillTable(DictionaryList, &info_.Info);
  fillTable(OptionsList, &info_.Options);
  fillTable(StatisticsList, &info_.Statistics);
  // Each entry gets one combo item, whose text is the value of the first pair named key, or empty
  // text when no pair has that name. For example, an index whose pairs include IndexName = Main
  // shows as Main. Signals are blocked so the clear and the refill do not run the change handlers
  // partway through.
  auto fillCombo = [](QComboBox* combo, const std::vector<TNameValues>& list, const char* key) {
    combo->blockSignals(true);
    combo->clear();
    for (const TNameValues& p : list) {
      auto it = std::find_if(p.begin(), p.end(), [&](const auto& nv) { return nv.first == key; });
      combo->addItem(it == p.end() ? QString() : fromCodePage(it->second));
    }
    combo->blockSignals(false);
  };
  fillCombo(IndexCombo, info_.Indexes, "IndexName");
  fillCombo(SourceCombo, info_.Sources, "SourceName");
  // The handlers stayed silent during the refill, so the first entry's table is loaded here; it is
  // the entry an emptied combo makes current once items are added.
  fillTable(IndexList, info_.Indexes.empty() ? nullptr : &info_.Indexes[0]);
  fillTable(SourceList, info_.Sources.empty() ? nullptr : &info_.Sources[0]);
}

// Translation runs after Fill. The header labels are then set again through localized, because
// makeTable gave every table fixed labels. exec blocks until the dialog closes.
void TInfoForm::ShowInfo(const TDictInformation& info) {
  Fill(info);
  if (TLocalizer* localizer = TLocalizer::instance()) localizer->translate(this);
  for (QTableWidget* t : {DictionaryList, SourceList, IndexList, StatisticsList, OptionsList}) {
    t->setHorizontalHeaderLabels(
        {localized("InfoProperty", "Property"), localized("InfoValue", "Value")});
  }
  exec();
}

// Closing by any route passes through done, so the copied information and the file text are
// dropped; the tables keep their rows until the next Fill.
void TInfoForm::done(int result) {
  FileEdit->clear();
  info_ = TDictInformation();
  QDialog::done(result);
}
