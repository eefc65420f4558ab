#include "lexaro/textform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

#include "client/openeddicts.h"
#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "client/ui/filedialogs.h"
#include "lexaro/cardglyphs.h"
#include "lexaro/recordfile.h"

namespace {

constexpr const char* kSaveFilter = "HTML files|*.html|Text files|*.txt|All files|*.*";

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setIcon(icon);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QWidget* panel(QWidget* parent, const char* name) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  return w;
}

bool sameKey(const IndexRecord* a, const IndexRecord* b) {
  return a && b && a->key && b->key && std::strcmp(a->key, b->key) == 0;
}

}  // namespace

TTextForm::TTextForm(TCardContext& context, TOpenedWindows& registry, TWinInfo& info)
    : context_(context), registry_(registry), info_(info) {
  setObjectName("TextForm");
  setMinimumSize(300, 150);
  resize(TOpenedWindows::kDefaultWidth, TOpenedWindows::kDefaultHeight);
  WikiImages = cardglyphs::wikiImages();
  createControls();
  createActions();
}

TTextForm::~TTextForm() {
  if (CardResult && context_.Dicts) context_.Dicts->FreeResult(CardResult);
  CardResult = nullptr;
  DeleteTempFiles();
}

void TTextForm::createControls() {
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);
  QStyle* st = style();

  IndexPanel = panel(client, "IndexPanel");
  auto* dictLabel = new QLabel("Dictionary:", IndexPanel);
  dictLabel->setObjectName("IndexLabel");
  PrevDictionaryButton = toolButton(IndexPanel, "PrevDictionaryButton", "Previous dictionary",
                                    st->standardIcon(QStyle::SP_ArrowLeft));
  NextDictionaryButton = toolButton(IndexPanel, "NextDictionaryButton", "Next dictionary",
                                    st->standardIcon(QStyle::SP_ArrowRight));
  IndexCombo = new QComboBox(IndexPanel);
  IndexCombo->setObjectName("IndexCombo");
  IndexCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  IndexCombo->setMinimumContentsLength(8);
  for (QWidget* w : {static_cast<QWidget*>(dictLabel), static_cast<QWidget*>(PrevDictionaryButton),
                     static_cast<QWidget*>(NextDictionaryButton)}) {
    IndexPanel->layout()->addWidget(w);
  }
  static_cast<QHBoxLayout*>(IndexPanel->layout())->addWidget(IndexCombo, 1);
  column->addWidget(IndexPanel);

  SourcePanel = panel(client, "SourcePanel");
  auto* sourceLabel = new QLabel("Source:", SourcePanel);
  sourceLabel->setObjectName("SourceLabel");
  PrevSourceButton = toolButton(SourcePanel, "PrevSourceButton", "Previous source",
                                st->standardIcon(QStyle::SP_ArrowLeft));
  NextSourceButton = toolButton(SourcePanel, "NextSourceButton", "Next source",
                                st->standardIcon(QStyle::SP_ArrowRight));
  SourceCombo = new QComboBox(SourcePanel);
  SourceCombo->setObjectName("SourceCombo");
  SourceCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  SourceCombo->setMinimumContentsLength(8);
  for (QWidget* w : {static_cast<QWidget*>(sourceLabel), static_cast<QWidget*>(PrevSourceButton),
                     static_cast<QWidget*>(NextSourceButton)}) {
    SourcePanel->layout()->addWidget(w);
  }
  static_cast<QHBoxLayout*>(SourcePanel->layout())->addWidget(SourceCombo, 1);
  // The labels share one width so that both lists start in one column.
  const int labelWidth = std::max(dictLabel->sizeHint().width(), sourceLabel->sizeHint().width());
  dictLabel->setMinimumWidth(labelWidth);
  sourceLabel->setMinimumWidth(labelWidth);
  column->addWidget(SourcePanel);

  TextPanel = new QWidget(client);
  TextPanel->setObjectName("TextPanel");
  auto* textLayout = new QVBoxLayout(TextPanel);
  textLayout->setContentsMargins(0, 0, 0, 0);
  TextBrowser = TBrowser::create(TextPanel);
  TextBrowser->setObjectName("TextBrowser");
  textLayout->addWidget(TextBrowser);
  column->addWidget(TextPanel, 1);

  ToolPanel = panel(client, "ToolPanel");
  PermanentButton =
      toolButton(ToolPanel, "PermanentButton", "Make card permanent", cardglyphs::pin());
  PermanentButton->setCheckable(true);
  WikiButton = toolButton(ToolPanel, "WikiButton", "Read Wikipedia article", WikiImages[0]);
  BackButton =
      toolButton(ToolPanel, "BackButton", "Go back", st->standardIcon(QStyle::SP_ArrowBack));
  ForwardButton = toolButton(ToolPanel, "ForwardButton", "Go forward",
                             st->standardIcon(QStyle::SP_ArrowForward));
  FirstButton = toolButton(ToolPanel, "FirstButton", "Go to first location", cardglyphs::first());
  NextButton =
      toolButton(ToolPanel, "NextButton", "Go to next location", cardglyphs::nextLocation());
  StatusImage = new QLabel(ToolPanel);
  StatusImage->setObjectName("StatusImage");
  StatusImage->setToolTip("Status");
  StatusLabel = new QLabel(ToolPanel);
  StatusLabel->setObjectName("StatusLabel");
  // A long address must not widen the window.
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* tools = static_cast<QHBoxLayout*>(ToolPanel->layout());
  for (QWidget* w :
       {PermanentButton, WikiButton, BackButton, ForwardButton, FirstButton, NextButton}) {
    tools->addWidget(w);
  }
  tools->addSpacing(6);
  tools->addWidget(StatusImage);
  tools->addWidget(StatusLabel, 1);
  column->addWidget(ToolPanel);
  setStatusPicture(3);
  for (QToolButton* b : {BackButton, ForwardButton, FirstButton, NextButton, PrevDictionaryButton,
                         NextDictionaryButton, PrevSourceButton, NextSourceButton}) {
    b->setEnabled(false);
  }

  connect(PrevDictionaryButton, &QToolButton::clicked, this, &TTextForm::PreviousDictionary);
  connect(NextDictionaryButton, &QToolButton::clicked, this, &TTextForm::NextDictionary);
  connect(PrevSourceButton, &QToolButton::clicked, this, &TTextForm::PreviousSource);
  connect(NextSourceButton, &QToolButton::clicked, this, &TTextForm::NextSource);
  connect(IndexCombo, &QComboBox::currentIndexChanged, this, &TTextForm::ChooseDictionary);
  connect(SourceCombo, &QComboBox::currentIndexChanged, this, &TTextForm::ChooseSource);
  connect(FirstButton, &QToolButton::clicked, this, &TTextForm::FirstLocation);
  connect(NextButton, &QToolButton::clicked, this, &TTextForm::NextLocation);
  connect(WikiButton, &QToolButton::clicked, this, &TTextForm::ReadWikipedia);
  connect(BackButton, &QToolButton::clicked, TextBrowser, &TBrowser::GoBack);
  connect(ForwardButton, &QToolButton::clicked, TextBrowser, &TBrowser::GoForward);
  connect(PermanentButton, &QToolButton::clicked, this, &TTextForm::TogglePermanent);
  connect(TextBrowser, &TBrowser::downloadBegin, this, &TTextForm::downloadBegin);
  connect(TextBrowser, &TBrowser::downloadComplete, this, &TTextForm::downloadComplete);
  connect(TextBrowser, &TBrowser::locationChanged, this, &TTextForm::updateHistoryButtons);
  connect(TextBrowser, &TBrowser::referenceClicked, this, &TTextForm::FollowReference);
}

void TTextForm::createActions() {
  auto action = [this](QMenu* menu, const char* name, const QString& text, QKeySequence keys) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(a);
    return a;
  };
  QMenu* card = menuBar()->addMenu("Card");
  card->setObjectName("CardMenu");
  SaveCardItem = action(card, "SaveCardItem", "Save card ...", QKeySequence("Ctrl+S"));
  SaveAllCardsItem =
      action(card, "SaveAllCardsItem", "Save all cards...", QKeySequence("Ctrl+Alt+S"));
  WikipediaItem = action(card, "WikipediaItem", "Wikipedia article", QKeySequence("Ctrl+W"));
  PermanentItem = action(card, "PermanentItem", "Permanent card", QKeySequence("Ctrl+P"));
  PermanentItem->setCheckable(true);
  card->addSeparator();
  CloseCardItem = action(card, "CloseCardItem", "Close card", QKeySequence());
  QMenu* view = menuBar()->addMenu("View");
  view->setObjectName("ViewMenu");
  MenuBarItem = action(view, "MenuBarItem", "Menu bar", QKeySequence(Qt::Key_F8));
  ToolPanelItem = action(view, "ToolPanelItem", "Tool panel", QKeySequence(Qt::Key_F5));
  IndexPanelItem = action(view, "IndexPanelItem", "Index panel", QKeySequence(Qt::Key_F6));
  SourcePanelItem = action(view, "SourcePanelItem", "Source panel", QKeySequence(Qt::Key_F7));
  for (QAction* a : {MenuBarItem, ToolPanelItem, IndexPanelItem, SourcePanelItem}) {
    a->setCheckable(true);
    // The view keys work with the menu bar hidden too: the window holds them as well.
    addAction(a);
  }
  connect(SaveCardItem, &QAction::triggered, this, &TTextForm::SaveCard);
  connect(SaveAllCardsItem, &QAction::triggered, this, &TTextForm::SaveAllCards);
  connect(WikipediaItem, &QAction::triggered, this, &TTextForm::ReadWikipedia);
  connect(PermanentItem, &QAction::triggered, this, &TTextForm::TogglePermanent);
  connect(CloseCardItem, &QAction::triggered, this, &QWidget::close);
  connect(MenuBarItem, &QAction::triggered, this, [this] { SwitchView(kMenuBar); });
  connect(ToolPanelItem, &QAction::triggered, this, [this] { SwitchView(kToolPanel); });
  connect(IndexPanelItem, &QAction::triggered, this, [this] { SwitchView(kIndexPanel); });
  connect(SourcePanelItem, &QAction::triggered, this, [this] { SwitchView(kSourcePanel); });

  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, &QWidget::close);
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
  connect(space, &QShortcut::activated, this, &TTextForm::NextLocation);
}

QString TCardContext::text(const char* key, const char* english) const {
  const QString t = Message ? Message(QString::fromLatin1(key)) : QString();
  return t.isEmpty() ? QString::fromLatin1(english) : t;
}

QString TTextForm::foundInLine() const {
  const int n = CardResult ? CardResult->Count() : 0;
  return context_.text("CardFoundIn", "Found in ") + QString::number(n) +
         context_.text("CardDictionaries", " dictionaries");
}

void TTextForm::FillCard(TResult* result) {
  if (CardResult && context_.Dicts) context_.Dicts->FreeResult(CardResult);
  CardResult = result;
  CurrentDict = result ? result->First() : nullptr;
  CurrentRecord = CurrentDict ? const_cast<IndexRecord*>(CurrentDict->First()) : nullptr;
  {
    const QSignalBlocker block(IndexCombo);
    IndexCombo->clear();
    if (result) {
      for (TRecordSet* set : result->Items()) {
        IndexCombo->addItem(
            fromCodePage(context_.Dicts->GetDictInfo(set->DictId)->Value("DictionaryName")));
      }
    }
    IndexCombo->setCurrentIndex(0);
  }
  PrevDictionaryButton->setEnabled(false);
  StatusLabel->setText(foundInLine());
  WikiButton->setToolTip(context_.text("CardReadWikipedia", "Read Wikipedia article on ") +
                         fromCodePage(info_.Key).toLower() + "'");
  ChooseDictionary(IndexCombo->currentIndex());
}

void TTextForm::ChooseDictionary(int index) {
  if (index < 0 || !CardResult || index >= CardResult->Count()) return;
  CurrentDict = CardResult->At(index);
  FillSources(CurrentDict);
  PrevDictionaryButton->setEnabled(index > 0);
  NextDictionaryButton->setEnabled(index < IndexCombo->count() - 1);
}

void TTextForm::PreviousDictionary() {
  if (IndexCombo->currentIndex() > 0) IndexCombo->setCurrentIndex(IndexCombo->currentIndex() - 1);
}

void TTextForm::NextDictionary() {
  if (IndexCombo->currentIndex() < IndexCombo->count() - 1) {
    IndexCombo->setCurrentIndex(IndexCombo->currentIndex() + 1);
  }
}

void TTextForm::FillSources(TRecordSet* set) {
  {
    const QSignalBlocker block(SourceCombo);
    SourceCombo->clear();
    if (!set) return;
    for (const IndexRecord* r : set->Items()) {
      SourceCombo->addItem(
          fromCodePage(context_.Dicts->GetSourceInfo(set->DictId, r->source)->Value("SourceName")));
    }
    SourceCombo->setCurrentIndex(0);
  }
  ChooseSource(SourceCombo->currentIndex());
}

void TTextForm::ChooseSource(int index) {
  if (index < 0 || !CurrentDict || index >= CurrentDict->Count()) return;
  auto* record = const_cast<IndexRecord*>(CurrentDict->At(index));
  PrevSourceButton->setEnabled(index > 0);
  NextSourceButton->setEnabled(index < SourceCombo->count() - 1);
  CurrentRecord = record;
  ShowRecord(record);
}

void TTextForm::PreviousSource() {
  if (SourceCombo->currentIndex() > 0)
    SourceCombo->setCurrentIndex(SourceCombo->currentIndex() - 1);
}

void TTextForm::NextSource() {
  if (SourceCombo->currentIndex() < SourceCombo->count() - 1) {
    SourceCombo->setCurrentIndex(SourceCombo->currentIndex() + 1);
  }
}

void TTextForm::ShowRecord(IndexRecord* record) {
  if (!record) return;
  FoldLineBreaks(record);
  NextButton->setEnabled(record->next != nullptr);
  setWindowTitle(fromCodePage(record->key));
  FirstButton->setEnabled(false);
  RenderRecord(record);
}

void TTextForm::NextLocation() {
  if (!CurrentRecord) return;
  IndexRecord* next = CurrentRecord->next;
  if (sameKey(next, CurrentRecord)) ShowLocation(next);
}

void TTextForm::ShowLocation(IndexRecord* record) {
  CurrentRecord = record;
  FoldLineBreaks(record);
  setWindowTitle(fromCodePage(record->key));
  if (!record->next) {
    NextButton->setEnabled(false);
  } else if (sameKey(record->next, record)) {
    NextButton->setEnabled(true);
  }
  FirstButton->setEnabled(!CurrentDict || CurrentDict->At(0) != record);
  RenderRecord(record);
}

void TTextForm::FirstLocation() {
  if (!CurrentDict) return;
  auto* record = const_cast<IndexRecord*>(CurrentDict->At(SourceCombo->currentIndex()));
  if (!record) return;
  CurrentRecord = record;
  ShowRecord(record);
}

void TTextForm::FoldLineBreaks(IndexRecord* record) {
  if (record) recordfile::foldLineBreaks(record->text, record->length);
}

void TTextForm::RenderRecord(IndexRecord* record) {
  const std::string_view text(record->text ? record->text : "",
                              record->text ? size_t(std::max(record->length, 0)) : 0);
  const std::string path = recordfile::writeRecordFile(
      context_.TempDir, record->key ? record->key : "", text, context_.ProgramDir);
  if (path.empty()) return;
  info_.TempFiles.push_back(path);
  TextBrowser->Navigate(QString::fromStdString(path));
}

void TTextForm::setStatusPicture(int n) { StatusImage->setPixmap(WikiImages[n].pixmap(16, 16)); }

void TTextForm::setWikiGlyph(int n) { WikiButton->setIcon(WikiImages[n]); }

void TTextForm::downloadBegin() {
  setStatusPicture(2);
  setWikiGlyph(1);
}

void TTextForm::downloadComplete() {
  setStatusPicture(3);
  setWikiGlyph(0);
  const QString location = TextBrowser->Location();
  StatusLabel->setText(location.startsWith("file://") ? foundInLine() : location);
  updateHistoryButtons();
}

void TTextForm::updateHistoryButtons() {
  BackButton->setEnabled(TextBrowser->CanGoBack());
  ForwardButton->setEnabled(TextBrowser->CanGoForward());
}

void TTextForm::ReadWikipedia() {
  if (TextBrowser->ReadyState() != TBrowser::TReadyState::Complete) {
    TextBrowser->Stop();
    setWikiGlyph(0);
    return;
  }
  const QByteArray key = fromCodePage(info_.Key).toLower().toUtf8();
  TextBrowser->Navigate(QString::fromStdString(recordfile::wikipediaAddress(
      context_.WikipediaURL ? context_.WikipediaURL() : "", key.toStdString())));
}

void TTextForm::TogglePermanent() {
  info_.Permanent = !info_.Permanent;
  PermanentItem->setChecked(info_.Permanent);
  PermanentButton->setChecked(PermanentItem->isChecked());
  registry_.TouchCard(info_.Id);
}

void TTextForm::SwitchView(int bit) {
  info_.ViewFlags ^= bit;
  ApplyView();
}

void TTextForm::ApplyView() {
  const int flags = info_.ViewFlags;
  IndexPanel->setVisible(flags & kIndexPanel);
  IndexPanelItem->setChecked(flags & kIndexPanel);
  SourcePanel->setVisible(flags & kSourcePanel);
  SourcePanelItem->setChecked(flags & kSourcePanel);
  ToolPanel->setVisible(flags & kToolPanel);
  ToolPanelItem->setChecked(flags & kToolPanel);
  const bool menu = flags & kMenuBar;
  menuBar()->setVisible(menu);
  MenuBarItem->setChecked(menu);
  // Without the menu bar only the view keys stay (the window holds them).
  SaveCardItem->setShortcut(menu ? QKeySequence("Ctrl+S") : QKeySequence());
  SaveAllCardsItem->setShortcut(menu ? QKeySequence("Ctrl+Alt+S") : QKeySequence());
  WikipediaItem->setShortcut(menu ? QKeySequence("Ctrl+W") : QKeySequence());
  PermanentItem->setShortcut(menu ? QKeySequence("Ctrl+P") : QKeySequence());
  update();
}

void TTextForm::SaveCard() {
  const QString target =
      TFileDialogs::current().saveFileName(this, "Save card", kSaveFilter, "html", true);
  if (target.isEmpty()) return;
  // A web page has no file to copy: nothing is saved, nothing said.
  const QString source = TextBrowser->LocationFile();
  if (source.isEmpty() || !QFileInfo(source).isFile()) return;
  if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return;
  QFile::remove(target);
  QFile::copy(source, target);
}

void TTextForm::SaveAllCards() {
  if (!CardResult) return;
  const QString target =
      TFileDialogs::current().saveFileName(this, "Save all cards", kSaveFilter, "html", true);
  if (target.isEmpty()) return;
  std::vector<std::string_view> texts;
  for (TRecordSet* set : CardResult->Items()) {
    for (const IndexRecord* r = set->At(0); r; r = r->next) {
      if (r->text) texts.emplace_back(r->text, size_t(std::max(r->length, 0)));
    }
  }
  const QByteArray title = toCodePage(windowTitle());
  const std::string page = recordfile::allCardsPage(title.toStdString(), texts);
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  out.write(page.data(), qint64(page.size()));
  out.close();
  // The sheet beside the file, unless the file went into the program's own folder.
  const QString sheet = QString::fromStdString(context_.ProgramDir) + recordfile::kStyleSheet;
  const QString copy = QFileInfo(target).absolutePath() + "/" + recordfile::kStyleSheet;
  if (QFileInfo(sheet).canonicalFilePath() != QFileInfo(copy).canonicalFilePath()) {
    QFile::remove(copy);
    QFile::copy(sheet, copy);
  }
}

void TTextForm::FollowReference(const QString& text) {
  const QByteArray key = toCodePage(text);
  if (!context_.Dicts || key.isEmpty()) return;
  TResult* result = context_.Dicts->Read(key.constData());
  if (!result || result->Count() == 0) {
    if (result) context_.Dicts->FreeResult(result);
    QApplication::beep();
    return;
  }
  info_.Key = key.toStdString();
  FillCard(result);
  registry_.TouchCard(info_.Id);
}

void TTextForm::DeleteTempFiles() {
  for (const std::string& f : info_.TempFiles) QFile::remove(QString::fromStdString(f));
  info_.TempFiles.clear();
}

void TTextForm::PlaceCard(const TBounds& b) {
  move(b.Left, b.Top);
  resize(b.Width(), b.Height());
}

void TTextForm::MoveCard(int left, int top) { move(left, top); }

TBounds TTextForm::CardBounds() const { return {x(), y(), x() + width(), y() + height()}; }

void TTextForm::ShowCard() {
  show();
  raise();
  activateWindow();
}

void TTextForm::closeEvent(QCloseEvent* event) {
  event->accept();
  hide();
  info_.Closed = true;
  DeleteTempFiles();
}

void TTextForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  info_.SetBounds(CardBounds());
}

void TTextForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (context_.Translate) context_.Translate(this);
  ApplyView();
}

void TTextForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) registry_.TouchCard(info_.Id);
}
