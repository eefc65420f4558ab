// TInfoForm, the dictionary information dialog: the file, the metadata, options and
// statistics of one dictionary, and the properties of each index and source, as
// Reader gives them (name and value, in Reader's order).
#pragma once

#include <QDialog>
#include <vector>

#include "client/dictlist.h"
#include "client/views.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QGroupBox;
class QLabel;

class TInfoForm : public QDialog {
  Q_OBJECT
 public:
  explicit TInfoForm(QWidget* parent = nullptr);

  // Fills the controls and shows the dialog modally.
  void ShowInfo(const TDictInformation& info);
  // Fills the controls without showing (what ShowInfo shows).
  void Fill(const TDictInformation& info);

  QLineEdit* FileEdit;
  QGroupBox* MetadataGroup;
  QTabWidget* MetadataPages;
  QTableWidget *DictionaryList, *SourceList, *IndexList, *StatisticsList, *OptionsList;
  QComboBox *SourceCombo, *IndexCombo;
  QLabel *FileLabel, *SourceLabel, *IndexLabel;

 protected:
  void done(int result) override;

 private:
  static void fillTable(QTableWidget* table, const TNameValues* values);
  QTableWidget* makeTable();
  TDictInformation info_;
};
