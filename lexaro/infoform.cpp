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

#include "client/ui/localizer.h"
#include "lexaro/seams.h"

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
  connect(IndexCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    fillTable(IndexList, i >= 0 && i < int(indexes_.size()) ? indexes_[i] : nullptr);
  });
  connect(SourceCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    fillTable(SourceList, i >= 0 && i < int(sources_.size()) ? sources_[i] : nullptr);
  });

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

void TInfoForm::fillTable(QTableWidget* table, const TParams* params) {
  table->setRowCount(0);
  if (!params) return;
  table->setRowCount(params->Count());
  for (int i = 0; i < params->Count(); ++i) {
    table->setItem(i, 0, new QTableWidgetItem(lexaro::text(params->NameAt(i))));
    table->setItem(i, 1, new QTableWidgetItem(lexaro::text(params->ValueAt(i))));
  }
}

void TInfoForm::Fill(const QString& filePath, const TParams* information, const TParams* options,
                     const TParams* statistics, const std::vector<const TParams*>& indexes,
                     const std::vector<const TParams*>& sources) {
  FileEdit->setText(filePath);
  fillTable(DictionaryList, information);
  fillTable(OptionsList, options);
  fillTable(StatisticsList, statistics);
  indexes_ = indexes;
  sources_ = sources;
  auto fillCombo = [](QComboBox* combo, const std::vector<const TParams*>& list, const char* key) {
    combo->blockSignals(true);
    combo->clear();
    for (const TParams* p : list) combo->addItem(lexaro::text(p ? p->Value(key) : nullptr));
    combo->blockSignals(false);
  };
  fillCombo(IndexCombo, indexes_, "IndexName");
  fillCombo(SourceCombo, sources_, "SourceName");
  fillTable(IndexList, indexes_.empty() ? nullptr : indexes_[0]);
  fillTable(SourceList, sources_.empty() ? nullptr : sources_[0]);
}

void TInfoForm::ShowInfo(const QString& filePath, const TParams* information,
                         const TParams* options, const TParams* statistics,
                         const std::vector<const TParams*>& indexes,
                         const std::vector<const TParams*>& sources) {
  Fill(filePath, information, options, statistics, indexes, sources);
  if (TLocalizer* localizer = TLocalizer::instance()) localizer->translate(this);
  for (QTableWidget* t : {DictionaryList, SourceList, IndexList, StatisticsList, OptionsList}) {
    t->setHorizontalHeaderLabels(
        {lexaro::message("InfoProperty", "Property"), lexaro::message("InfoValue", "Value")});
  }
  exec();
}

void TInfoForm::done(int result) {
  FileEdit->clear();
  indexes_.clear();
  sources_.clear();
  QDialog::done(result);
}
