/*
 * A main window that shows one dictionary card: lists of dictionaries and sources, a browser pane
 * and a tool row, with menus and keys. FillCard hands a result to state_, which renders records to
 * files. Control then runs ChooseDictionary, FillSources, ChooseSource, ShowRecord, RenderRecord
 * and navigate, or, in all-dictionaries mode, shows one combined page scrolled to an anchor. Each
 * shown location gets a snapshot of combo indices, caption and enabled buttons. When back, forward
 * or a web page moves the browser, locationChanged restores that snapshot. The combos are refilled
 * under QSignalBlocker so that filling them does not re-enter the choose methods.
 */
#include "lexaro/textform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/openeddicts.h"
#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "client/ui/filedialogs.h"
#include "client/ui/localizer.h"
#include "client/ui/messages.h"
#include "client/ui/pronounce.h"
#include "lexaro/cardglyphs.h"
#include "vellum/metadata.h"

namespace {

// The localized filter, or the given text if there is no translation, serves both save commands.
QString saveFilter() {
  return localized("SaveCardFilter", "HTML files|*.html|Text files|*.txt|All files|*.*");
}

// Auto-raised buttons that take no focus, so a click leaves keyboard focus where it was.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& hint,
                        const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setIcon(icon);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// A horizontal row with tight margins; callers later fetch its layout back with static_cast, which
// holds because this is the only layout set on the widget.
QWidget* panel(QWidget* parent, const QString& name) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  return w;
}

}  // namespace

// The view flag is synced before any widget exists. createActions must follow createControls,
// because its back and forward shortcuts connect to TextBrowser.
TTextForm::TTextForm(TCardContext& context, TOpenedWindows& registry, TWinInfo& info)
    : context_(context), registry_(registry), info_(info), state_(context, info) {
  setObjectName("TextForm");
  setMinimumSize(kMinWidth, kMinHeight);
  resize(TOpenedWindows::kDefaultWidth, TOpenedWindows::kDefaultHeight);
  // Only indices 0 to 3 are used: 0 and 1 for the Wikipedia glyph (idle, downloading), 2 and 3 for
  // the status picture (downloading, done).
  WikiImages = cardglyphs::wikiImages();
  // Every dictionary on one page, or not, as the last card switched it.
  if (context_.AllDictionaries) {
    // Sets or clears only the kAllDictionaries bit; without the callback, ViewFlags keeps what
    // info_ brought.
    info_.ViewFlags = context_.AllDictionaries() ? info_.ViewFlags | kAllDictionaries
                                                 : info_.ViewFlags & ~kAllDictionaries;
  }
  createControls();
  createActions();
}

// The state gives the result back and deletes the record files.
TTextForm::~TTextForm() = default;

// Builds one column from top to bottom: index panel, source panel, text panel (which takes all
// spare height) and tool panel.
void TTextForm::createControls() {
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);
  QStyle* st = style();

  // A panel of a label, the previous and next buttons and a list.
  auto listPanel = [&](QWidget*& panelOut, const char* name, const char* label, const char* what,
                       QToolButton*& prev, QToolButton*& next, QComboBox*& combo) {
    // For example, name "Index" with what "Dictionary" gives the names IndexPanel, IndexLabel,
    // PrevDictionaryButton, NextDictionaryButton and IndexCombo, and the tooltips "Previous
    // dictionary" and "Next dictionary".
    const QString n = QString::fromLatin1(name), w = QString::fromLatin1(what);
    panelOut = panel(client, n + "Panel");
    auto* l = new QLabel(label, panelOut);
    l->setObjectName(n + "Label");
    prev = toolButton(panelOut, "Prev" + w + "Button", "Previous " + w.toLower(),
                      st->standardIcon(QStyle::SP_ArrowLeft));
    next = toolButton(panelOut, "Next" + w + "Button", "Next " + w.toLower(),
                      st->standardIcon(QStyle::SP_ArrowRight));
    combo = new QComboBox(panelOut);
    combo->setObjectName(n + "Combo");
    // The combo asks for room for about 8 characters rather than its longest entry; the stretch of
    // 1 below gives it the rest of the row.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    // Valid because panel() gave the widget a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(panelOut->layout());
    for (QWidget* x :
         {static_cast<QWidget*>(l), static_cast<QWidget*>(prev), static_cast<QWidget*>(next)}) {
      row->addWidget(x);
    }
    row->addWidget(combo, 1);
    column->addWidget(panelOut);
    // The label is returned so that the caller can give both labels one width.
    return l;
  };
  QLabel* dictLabel = listPanel(IndexPanel, "Index", "Dictionary:", "Dictionary",
                                PrevDictionaryButton, NextDictionaryButton, IndexCombo);
  QLabel* sourceLabel = listPanel(SourcePanel, "Source", "Source:", "Source", PrevSourceButton,
                                  NextSourceButton, SourceCombo);
  // The labels share one width so that both lists start in one column.
  const int labelWidth = std::max(dictLabel->sizeHint().width(), sourceLabel->sizeHint().width());
  dictLabel->setMinimumWidth(labelWidth);
  sourceLabel->setMinimumWidth(labelWidth);

  TextPanel = new QWidget(client);
  TextPanel->setObjectName("TextPanel");
  auto* textLayout = new QVBoxLayout(TextPanel);
  textLayout->setContentsMargins(0, 0, 0, 0);
  // The engine is chosen through a static setter before TBrowser::create, so it is in place when
  // this card's browser is made; without the callback the engine stays as it was.
  if (context_.ArticleEngine) {
    TBrowser::setArticleEngine(
        TBrowser::articleEngineFromName(QString::fromStdString(context_.ArticleEngine())));
  }
  TextBrowser = TBrowser::create(TextPanel);
  TextBrowser->setObjectName("TextBrowser");
  TextBrowser->SetZoom(context_.zoom());
  textLayout->addWidget(TextBrowser);
  column->addWidget(TextPanel, 1);

  ToolPanel = panel(client, "ToolPanel");
  PermanentButton =
      toolButton(ToolPanel, "PermanentButton", "Make card permanent", cardglyphs::pin());
  PermanentButton->setCheckable(true);
  // Index 0 is the idle glyph; downloadBegin swaps it to 1 and downloadComplete back to 0.
  WikiButton = toolButton(ToolPanel, "WikiButton", "Read Wikipedia article", WikiImages[0]);
  BackButton =
      toolButton(ToolPanel, "BackButton", "Go back", st->standardIcon(QStyle::SP_ArrowBack));
  ForwardButton = toolButton(ToolPanel, "ForwardButton", "Go forward",
                             st->standardIcon(QStyle::SP_ArrowForward));
  FirstButton = toolButton(ToolPanel, "FirstButton", "Go to first location", cardglyphs::first());
  NextButton =
      toolButton(ToolPanel, "NextButton", "Go to next location", cardglyphs::nextLocation());
  PronounceButton =
      toolButton(ToolPanel, "PronounceButton", pronounce::hint(), cardglyphs::speaker());
  StatusImage = new QLabel(ToolPanel);
  StatusImage->setObjectName("StatusImage");
  StatusImage->setToolTip("Status");
  StatusLabel = new QLabel(ToolPanel);
  StatusLabel->setObjectName("StatusLabel");
  // A long address must not widen the window.
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* tools = static_cast<QHBoxLayout*>(ToolPanel->layout());
  for (QWidget* w : {PermanentButton, WikiButton, BackButton, ForwardButton, FirstButton,
                     NextButton, PronounceButton}) {
    tools->addWidget(w);
  }
  tools->addSpacing(6);
  tools->addWidget(StatusImage);
  tools->addWidget(StatusLabel, 1);
  column->addWidget(ToolPanel);
  // Index 3 is the same picture downloadComplete sets, so a fresh card looks idle.
  setStatusPicture(3);
  // Every stepping and history button starts disabled; the choose methods and updateHistoryButtons
  // enable them as content arrives. The pin, Wikipedia and pronounce buttons stay enabled.
  for (QToolButton* b : {BackButton, ForwardButton, FirstButton, NextButton, PrevDictionaryButton,
                         NextDictionaryButton, PrevSourceButton, NextSourceButton}) {
    b->setEnabled(false);
  }

  connect(PrevDictionaryButton, &QToolButton::clicked, this, &TTextForm::PreviousDictionary);
  connect(NextDictionaryButton, &QToolButton::clicked, this, &TTextForm::NextDictionary);
  connect(PrevSourceButton, &QToolButton::clicked, this, &TTextForm::PreviousSource);
  connect(NextSourceButton, &QToolButton::clicked, this, &TTextForm::NextSource);
  // Any programmatic setCurrentIndex also lands here, which is why the fill methods block the
  // combo's signals while they rebuild it.
  connect(IndexCombo, &QComboBox::currentIndexChanged, this, &TTextForm::ChooseDictionary);
  connect(SourceCombo, &QComboBox::currentIndexChanged, this, &TTextForm::ChooseSource);
  connect(FirstButton, &QToolButton::clicked, this, &TTextForm::FirstLocation);
  connect(NextButton, &QToolButton::clicked, this, &TTextForm::NextLocation);
  connect(WikiButton, &QToolButton::clicked, this, &TTextForm::ReadWikipedia);
  connect(PronounceButton, &QToolButton::clicked, this, &TTextForm::Pronounce);
  // The buttons drive the browser directly; the card catches up through locationChanged.
  connect(BackButton, &QToolButton::clicked, TextBrowser, &TBrowser::GoBack);
  connect(ForwardButton, &QToolButton::clicked, TextBrowser, &TBrowser::GoForward);
  connect(PermanentButton, &QToolButton::clicked, this, &TTextForm::TogglePermanent);
  connect(TextBrowser, &TBrowser::downloadBegin, this, &TTextForm::downloadBegin);
  connect(TextBrowser, &TBrowser::downloadComplete, this, &TTextForm::downloadComplete);
  connect(TextBrowser, &TBrowser::locationChanged, this, &TTextForm::locationChanged);
  connect(TextBrowser, &TBrowser::referenceClicked, this, &TTextForm::FollowReference);
  // A new card takes the zoom of the last one changed.
  connect(TextBrowser, &TBrowser::zoomChanged, this, [this](int percent) {
    if (context_.ZoomChanged) context_.ZoomChanged(percent);
  });
  // A chosen word goes to the context's lookup when there is one; otherwise this card follows it
  // itself.
  connect(TextBrowser, &TBrowser::wordChosen, this, [this](const QString& word) {
    if (context_.LookUp) {
      context_.LookUp(word);
    } else {
      FollowReference(word);
    }
  });
}

void TTextForm::createActions() {
  // WindowShortcut makes each key work anywhere in this window, not only while the menu is open.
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
  // ApplyView clears these four keys while the menu bar is hidden and puts the same key strings
  // back when it shows.
  SaveCardItem = action(card, "SaveCardItem", "Save card ...", QKeySequence("Ctrl+S"));
  SaveAllCardsItem =
      action(card, "SaveAllCardsItem", "Save all cards...", QKeySequence("Ctrl+Alt+S"));
  WikipediaItem = action(card, "WikipediaItem", "Wikipedia article", QKeySequence("Ctrl+W"));
  PermanentItem = action(card, "PermanentItem", "Permanent card", QKeySequence("Ctrl+P"));
  PermanentItem->setCheckable(true);
  // Like the view keys, the key works with the menu bar hidden too.
  PronounceItem =
      action(card, "PronounceItem", "Pronounce", QKeySequence(QLatin1String(pronounce::kShortcut)));
  // Added to the window as well, so ApplyView never clears this key and it keeps working without
  // the menu bar.
  addAction(PronounceItem);
  connect(PronounceItem, &QAction::triggered, this, &TTextForm::Pronounce);
  card->addSeparator();
  // No key of its own; Escape below also closes the card.
  CloseCardItem = action(card, "CloseCardItem", "Close card", QKeySequence());
  QMenu* view = menuBar()->addMenu("View");
  view->setObjectName("ViewMenu");
  // The view keys work with the menu bar hidden too: the window holds them as well.
  auto viewItem = [&](const char* name, const QString& text, Qt::Key key, int bit) {
    QAction* a = action(view, name, text, QKeySequence(key));
    a->setCheckable(true);
    addAction(a);
    // The action's own check toggle is overwritten by ApplyView, which sets every item from the
    // flags.
    connect(a, &QAction::triggered, this, [this, bit] { SwitchView(bit); });
    return a;
  };
  MenuBarItem = viewItem("MenuBarItem", "Menu bar", Qt::Key_F8, kMenuBar);
  ToolPanelItem = viewItem("ToolPanelItem", "Tool panel", Qt::Key_F5, kToolPanel);
  IndexPanelItem = viewItem("IndexPanelItem", "Index panel", Qt::Key_F6, kIndexPanel);
  SourcePanelItem = viewItem("SourcePanelItem", "Source panel", Qt::Key_F7, kSourcePanel);
  view->addSeparator();
  AllDictionariesItem =
      viewItem("AllDictionariesItem", "All dictionaries on one page", Qt::Key_F9, kAllDictionaries);
  connect(SaveCardItem, &QAction::triggered, this, &TTextForm::SaveCard);
  connect(SaveAllCardsItem, &QAction::triggered, this, &TTextForm::SaveAllCards);
  connect(WikipediaItem, &QAction::triggered, this, &TTextForm::ReadWikipedia);
  connect(PermanentItem, &QAction::triggered, this, &TTextForm::TogglePermanent);
  connect(CloseCardItem, &QAction::triggered, this, &QWidget::close);

  // closeEvent only hides the card and marks it closed; the object lives on.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, &QWidget::close);
  // NextLocation ignores the key on the all-dictionaries page.
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
  connect(space, &QShortcut::activated, this, &TTextForm::NextLocation);
  // Back and forward as in a browser, besides the buttons.
  auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
  connect(back, &QShortcut::activated, TextBrowser, &TBrowser::GoBack);
  auto* forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
  connect(forward, &QShortcut::activated, TextBrowser, &TBrowser::GoForward);
}

// The state is filled first so that DictNames lists the new result. Without the blocker, clear and
// addItems would fire ChooseDictionary with -1 and then 0 in the middle of the fill; instead it is
// called once, at the end.
void TTextForm::FillCard(TResult* result) {
  state_.Fill(result);
  {
    const QSignalBlocker block(IndexCombo);
    IndexCombo->clear();
    IndexCombo->addItems(state_.DictNames());
    IndexCombo->setCurrentIndex(0);
  }
  // Disabled here too, because ChooseDictionary returns before touching the buttons if ChooseDict
  // rejects the index.
  PrevDictionaryButton->setEnabled(false);
  StatusLabel->setText(state_.FoundInLine());
  WikiButton->setToolTip(state_.WikipediaHint());
  ChooseDictionary(IndexCombo->currentIndex());
}

// The current index is remembered and restored under the blocker, so adding articles does not
// re-render the page already shown.
void TTextForm::AddRemoteArticles(const std::vector<TRemoteArticle>& articles) {
  const int current = IndexCombo->currentIndex();
  state_.AddRemote(articles);
  {
    const QSignalBlocker block(IndexCombo);
    IndexCombo->clear();
    IndexCombo->addItems(state_.DictNames());
    IndexCombo->setCurrentIndex(current);
  }
  if (current < 0) {
    // A card the server's articles opened: the first is shown.
    IndexCombo->setCurrentIndex(0);
  } else {
    // Only the next button can change, since the index stayed put while the count grew: at index 2
    // with five entries, 2 < 4 enables it.
    NextDictionaryButton->setEnabled(IndexCombo->currentIndex() < IndexCombo->count() - 1);
  }
  captureLater();
}

void TTextForm::ChooseDictionary(int index) {
  // A rejected index leaves the page, lists and buttons as they were.
  if (!state_.ChooseDict(index)) return;
  // Runs before rendering so that the browser may read the resources of the page about to load.
  allowFolders();
  if (allDictionaries()) {
    {
      const QSignalBlocker block(SourceCombo);
      SourceCombo->clear();
      SourceCombo->addItems(state_.SourceNames(CurrentDict));
      // With no local dictionary current, the source list is left with nothing chosen.
      SourceCombo->setCurrentIndex(CurrentDict ? 0 : -1);
    }
    // This calls the state directly, not this class's ChooseSource, so no scroll or render
    // follows.
    if (CurrentDict) state_.ChooseSource(0);
    // Every location is on the page already.
    for (QToolButton* b : {PrevSourceButton, NextButton, FirstButton}) b->setEnabled(false);
    NextSourceButton->setEnabled(SourceCombo->count() > 1);
    // The combined page is titled with the card's key rather than a record's key.
    setWindowTitle(fromCodePage(info_.Key.c_str()));
    // The first dictionary from the top of the page.
    showAllDictionaries(index > 0 ? TCardState::DictAnchor(index) : std::string());
  } else if (const TRemoteArticle* remote = state_.CurrentRemote()) {
    {
      const QSignalBlocker block(SourceCombo);
      SourceCombo->clear();
    }
    setWindowTitle(fromCodePage(info_.Key.c_str()));
    // One text, without sources or further locations.
    for (QToolButton* b : {PrevSourceButton, NextSourceButton, NextButton, FirstButton})
      b->setEnabled(false);
    QString failure;
    const std::string path = state_.RenderRemote(*remote, &failure);
    // An empty path leaves the current page in place.
    if (!path.empty()) navigate(QString::fromStdString(path));
  } else {
    // FillSources picks source 0 and shows its record.
    FillSources(CurrentDict);
  }
  // Set after every branch, from the index that was passed in.
  PrevDictionaryButton->setEnabled(index > 0);
  NextDictionaryButton->setEnabled(index < IndexCombo->count() - 1);
  captureLater();
}

// Builds nothing when there is no result or no dictionary list. Sets whose file name is empty are
// skipped.
void TTextForm::allowFolders() {
  // An article's images, style sheets and sounds come from its dictionary only (its
  // resource file and its folder); the page of every dictionary may read each of theirs.
  QStringList files;
  const int local = CardResult ? CardResult->Count() : 0;
  for (int i = 0; i < local && context_.Dicts; ++i) {
    TRecordSet* set = CardResult->At(i);
    // In single-dictionary mode only the current set's file is allowed.
    if (!allDictionaries() && set != CurrentDict) continue;
    const std::string file = context_.Dicts->GetDictFileName(set->DictId);
    if (!file.empty()) files << QFileInfo(fromCodePage(file)).absoluteFilePath();
  }
  TextBrowser->AllowDictionaries(files);
}

// If the combined page is already in the browser it is not rendered again; it is only scrolled. An
// empty AllPage means it has not been rendered yet.
void TTextForm::showAllDictionaries(const std::string& anchor) {
  const QString name = QString::fromStdString(anchor);
  const std::string page = state_.AllPage();
  if (!page.empty() && TextBrowser->LocationFile() == QString::fromStdString(page)) {
    // Scrolled there now, or once the page has loaded.
    if (TextBrowser->ReadyState() == TBrowser::TReadyState::Complete) {
      TextBrowser->ScrollToAnchor(name);
    } else {
      // downloadComplete scrolls to this anchor once loading finishes.
      pendingAnchor_ = name;
    }
    return;
  }
  QString failure;
  const std::string path = state_.RenderAll(&failure);
  if (path.empty()) {
    showFailure(failure);
    return;
  }
  navigate(QString::fromStdString(path));
  // Set after navigate because navigate clears pendingAnchor_.
  if (!name.isEmpty()) pendingAnchor_ = name;
}

// Only the combo moves; its signal then runs ChooseDictionary.
void TTextForm::PreviousDictionary() {
  if (IndexCombo->currentIndex() > 0) IndexCombo->setCurrentIndex(IndexCombo->currentIndex() - 1);
}

void TTextForm::NextDictionary() {
  if (IndexCombo->currentIndex() < IndexCombo->count() - 1) {
    IndexCombo->setCurrentIndex(IndexCombo->currentIndex() + 1);
  }
}

// A null set leaves the list empty; the blocker is released on that return, and no source is
// chosen.
void TTextForm::FillSources(TRecordSet* set) {
  {
    const QSignalBlocker block(SourceCombo);
    SourceCombo->clear();
    if (!set) return;
    SourceCombo->addItems(state_.SourceNames(set));
    SourceCombo->setCurrentIndex(0);
  }
  // Called once, explicitly, because the blocked combo sent no signal; normally with index 0.
  ChooseSource(SourceCombo->currentIndex());
}

// A null record from the state leaves everything as it was.
void TTextForm::ChooseSource(int index) {
  IndexRecord* record = state_.ChooseSource(index);
  if (!record) return;
  PrevSourceButton->setEnabled(index > 0);
  NextSourceButton->setEnabled(index < SourceCombo->count() - 1);
  if (allDictionaries()) {
    // On the combined page a source is reached by scrolling to an anchor made from both indices,
    // not by rendering a single record.
    showAllDictionaries(TCardState::SourceAnchor(IndexCombo->currentIndex(), index));
    captureLater();
    return;
  }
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

// Shows the first location of a source, so First is disabled and Next depends only on whether a
// following record exists. CurrentRecord is not set here; FirstLocation sets it before calling.
void TTextForm::ShowRecord(IndexRecord* record) {
  if (!record) return;
  FoldLineBreaks(record);
  NextButton->setEnabled(record->next != nullptr);
  setWindowTitle(fromCodePage(record->key));
  FirstButton->setEnabled(false);
  RenderRecord(record);
}

// The combined page has no single locations to step through. A null from the state, meaning no
// further location, does nothing.
void TTextForm::NextLocation() {
  if (allDictionaries()) return;
  if (IndexRecord* next = state_.NextLocation()) ShowLocation(next);
}

void TTextForm::ShowLocation(IndexRecord* record) {
  CurrentRecord = record;
  FoldLineBreaks(record);
  setWindowTitle(fromCodePage(record->key));
  // When a following record exists, the button is enabled only if HasNextLocation agrees;
  // otherwise it keeps the state it had.
  if (!record->next) {
    NextButton->setEnabled(false);
  } else if (TCardState::HasNextLocation(record)) {
    NextButton->setEnabled(true);
  }
  FirstButton->setEnabled(!state_.IsFirstLocation(record));
  RenderRecord(record);
}

void TTextForm::FirstLocation() {
  if (allDictionaries()) return;
  // Goes back to the source's first record by the source combo's current index.
  IndexRecord* record = state_.SourceRecord(SourceCombo->currentIndex());
  if (!record) return;
  CurrentRecord = record;
  ShowRecord(record);
}

void TTextForm::FoldLineBreaks(IndexRecord* record) { TCardState::FoldLineBreaks(record); }

// The state writes the record to a file and returns its path; an empty path means it failed and
// failure says why.
void TTextForm::RenderRecord(IndexRecord* record) {
  QString failure;
  const std::string path = state_.Render(record, &failure);
  if (path.empty()) {
    showFailure(failure);
  } else {
    navigate(QString::fromStdString(path));
  }
}

// Escaped, encoded as UTF-8 and base64 into a data URL, so any characters in the message survive:
// "a<b" is shown as text rather than read as a tag.
void TTextForm::showFailure(const QString& failure) {
  // Said in the card rather than a blank page.
  const QByteArray page =
      "<html><body><p>" + failure.toHtmlEscaped().toUtf8() + "</p></body></html>";
  navigate("data:text/html;charset=utf-8;base64," + QString::fromLatin1(page.toBase64()));
}

// Any pending anchor belongs to the old page, so it is cleared first and callers set a new one
// afterwards. While navigating_ is true, locationChanged ignores the browser's own report. shown_
// takes the browser's Location, which may differ from target.
void TTextForm::navigate(const QString& target) {
  pendingAnchor_.clear();
  navigating_ = true;
  TextBrowser->Navigate(target);
  navigating_ = false;
  shown_ = TextBrowser->Location();
  captureLater();
}

// History buttons are updated for every move, including the card's own navigations.
void TTextForm::locationChanged(const QString& location) {
  updateHistoryButtons();
  if (navigating_ || location == shown_) return;
  // Back, forward or a web page's own step: the card goes with its page. What it
  // showed with the page it leaves is kept for a return there.
  if (!shown_.isEmpty()) capture(shown_);
  shown_ = location;
  pendingAnchor_.clear();
  if (const TCardSnapshot* snapshot = state_.Snapshot(location.toStdString())) {
    restore(*snapshot);
  } else if (TextBrowser->LocationFile().isEmpty()) {
    showWebPage();
  }
  captureLater();
}

// The order fixes the bit of each button in a snapshot's Buttons, bit 0 for PrevDictionaryButton
// through bit 5 for NextButton; reordering it misreads snapshots already kept. For example,
// NextSourceButton and NextButton enabled gives 8 + 32 = 40.
QList<QToolButton*> TTextForm::articleButtons() const {
  return {PrevDictionaryButton, NextDictionaryButton, PrevSourceButton,
          NextSourceButton,     FirstButton,          NextButton};
}

void TTextForm::showWebPage() {
  // The lists stay as they were; what steps through articles waits for one.
  for (QToolButton* b : articleButtons()) b->setEnabled(false);
}

// Starts from the state's own snapshot, then adds the combo indices, caption and button bits, and
// keeps it under the location string.
void TTextForm::capture(const QString& location) {
  TCardSnapshot s = state_.Current();
  s.Dict = IndexCombo->currentIndex();
  s.Source = SourceCombo->currentIndex();
  s.Caption = windowTitle();
  const QList<QToolButton*> buttons = articleButtons();
  for (int i = 0; i < buttons.size(); ++i) {
    if (buttons[i]->isEnabled()) s.Buttons |= 1u << i;
  }
  state_.Keep(location.toStdString(), std::move(s));
}

// Several calls in one turn of the event loop make a single capture. For example,
// ChooseDictionary, then navigate through FillSources, then ChooseDictionary's own call all record
// one snapshot, taken of shown_ when the timer fires. A closed card takes none.
void TTextForm::captureLater() {
  // Once the command that showed the page has set the whole card.
  if (captureDue_) return;
  captureDue_ = true;
  // With this as context, the timer is dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this] {
    captureDue_ = false;
    if (!info_.Closed) capture(shown_);
  });
}

void TTextForm::restore(const TCardSnapshot& s) {
  // The state is restored first so that DictNames and SourceNames list the snapshot's entries.
  // Both combos are blocked, because the browser already shows the page and nothing should
  // re-render.
  state_.Restore(s);
  {
    const QSignalBlocker blockDicts(IndexCombo), blockSources(SourceCombo);
    IndexCombo->clear();
    IndexCombo->addItems(state_.DictNames());
    IndexCombo->setCurrentIndex(s.Dict);
    SourceCombo->clear();
    SourceCombo->addItems(state_.SourceNames(CurrentDict));
    SourceCombo->setCurrentIndex(s.Source);
  }
  setWindowTitle(s.Caption);
  WikiButton->setToolTip(state_.WikipediaHint());
  StatusLabel->setText(state_.StatusText(TextBrowser->Location()));
  const QList<QToolButton*> buttons = articleButtons();
  for (int i = 0; i < buttons.size(); ++i) buttons[i]->setEnabled(s.Buttons & (1u << i));
}

// Takes a 16×16 pixmap of image n; only 2 and 3 are passed.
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
  StatusLabel->setText(state_.StatusText(location));
  updateHistoryButtons();
  // The anchor is used only if the page that loaded is the combined one, and it is cleared either
  // way so that a later page is not scrolled by it.
  if (!pendingAnchor_.isEmpty() &&
      TextBrowser->LocationFile() == QString::fromStdString(state_.AllPage())) {
    TextBrowser->ScrollToAnchor(pendingAnchor_);
  }
  pendingAnchor_.clear();
  updatePronounceButton();
  // The context turns the card's key into what the browser highlights.
  if (context_.Highlight) TextBrowser->Highlight(context_.Highlight(fromCodePage(info_.Key)));
}

void TTextForm::updateHistoryButtons() {
  BackButton->setEnabled(TextBrowser->CanGoBack());
  ForwardButton->setEnabled(TextBrowser->CanGoForward());
}

void TTextForm::updatePronounceButton() {
  QPointer<TTextForm> self(this);
  // The QPointer makes the answer do nothing if the window has been destroyed by the time it
  // arrives.
  pronounce::check(TextBrowser, speech(), [self](bool usable, const QString& toolTip) {
    if (!self) return;
    self->PronounceButton->setEnabled(usable);
    self->PronounceButton->setToolTip(toolTip);
  });
}

// Empty with no dictionary list, no current dictionary or a remote article shown, and when the
// metadata has no key language.
QString TTextForm::KeyLanguage() const {
  if (!context_.Dicts || !CurrentDict || state_.CurrentRemote()) return {};
  const char* code = context_.Dicts->GetDictInfo(CurrentDict->DictId)
                         ->Value(Vellum::Metadata::kKeyLanguage.data());
  return code ? QString::fromLatin1(code) : QString();
}

// Speaks the window title, which is the record's key or the card's key. Only Off and Failed
// outcomes reach the status line.
void TTextForm::Pronounce() {
  QPointer<TTextForm> self(this);
  pronounce::say(
      TextBrowser, windowTitle(), KeyLanguage(), speech(),
      [self](pronounce::TOutcome outcome, const QString& why) {
        if (!self) return;
        if (outcome == pronounce::TOutcome::Off || outcome == pronounce::TOutcome::Failed) {
          self->StatusLabel->setText(why);
        }
      });
}

void TTextForm::ReadWikipedia() {
  // While a page is still loading, the button acts as stop and puts back the idle glyph.
  if (TextBrowser->ReadyState() != TBrowser::TReadyState::Complete) {
    TextBrowser->Stop();
    setWikiGlyph(0);
    return;
  }
  navigate(QString::fromStdString(state_.WikipediaAddress()));
  // navigate suppresses locationChanged's handling, so the web-page state is applied here
  // directly.
  showWebPage();
}

void TTextForm::TogglePermanent() {
  // The state returns the new value; the menu item and button are both set from it, so they stay
  // in step whichever one was clicked.
  PermanentItem->setChecked(state_.TogglePermanent());
  PermanentButton->setChecked(PermanentItem->isChecked());
  registry_.TouchCard(info_.Id);
}

void TTextForm::SwitchView(int bit) {
  state_.SwitchView(bit);
  // ApplyView then reads the flags from info_.
  ApplyView();
  // Only the all-dictionaries bit notifies the context and re-shows the chosen dictionary; with an
  // empty combo, index -1 re-shows nothing.
  if (bit != kAllDictionaries) return;
  if (context_.AllDictionariesChanged) context_.AllDictionariesChanged(allDictionaries());
  // The chosen dictionary shown the other way.
  if (IndexCombo->currentIndex() >= 0) ChooseDictionary(IndexCombo->currentIndex());
}

// Every panel and its menu item come from one flag word. For example, with kMenuBar clear the menu
// bar hides and the four card keys are emptied; F5 to F9 and the pronounce key still work because
// the window holds them.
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
  AllDictionariesItem->setChecked(flags & kAllDictionaries);
  // Without the menu bar only the view keys stay (the window holds them).
  const QList<QPair<QAction*, const char*>> cardKeys = {{SaveCardItem, "Ctrl+S"},
                                                        {SaveAllCardsItem, "Ctrl+Alt+S"},
                                                        {WikipediaItem, "Ctrl+W"},
                                                        {PermanentItem, "Ctrl+P"}};
  // These key strings must match the ones createActions gave.
  for (auto [item, keys] : cardKeys) item->setShortcut(menu ? QKeySequence(keys) : QKeySequence());
  update();
}

// Saves the file the browser shows now; a cancelled dialog gives an empty target and nothing is
// done.
void TTextForm::SaveCard() {
  const QString target = TFileDialogs::current().saveFileName(
      this, localized("SaveCardTitle", "Save card"), saveFilter(), "html", true);
  QString error;
  if (!target.isEmpty() && !TCardState::SavePage(TextBrowser->LocationFile(), target, &error)) {
    reportNotSaved(error);
  }
}

void TTextForm::SaveAllCards() {
  if (!CardResult) return;
  const QString target = TFileDialogs::current().saveFileName(
      this, localized("SaveAllCardsTitle", "Save all cards"), saveFilter(), "html", true);
  QString error;
  // The title goes to the state in the dictionary code page.
  if (!target.isEmpty() && !state_.SaveAllPages(target, toCodePage(windowTitle()), &error)) {
    reportNotSaved(error);
  }
}

void TTextForm::reportNotSaved(const QString& error) {
  QString text = QStringLiteral("Unable to save the card:\n%1\nAn existing file is as it was.");
  if (TLocalizer* localizer = TLocalizer::instance()) {
    // A translated message may hold literal \n sequences; they become line breaks before %1 is
    // filled with the error.
    text = localizer->message(QStringLiteral("CardNotSaved"), text).replace("\\n", "\n");
  }
  text = text.arg(error);
  // The context's error handler takes precedence over a plain message box.
  if (context_.Error) {
    context_.Error(this, text);
  } else {
    QMessageBox::critical(this, localized("ErrorCaption", "Error"), text);
  }
}

void TTextForm::FollowReference(const QString& text) {
  bool missing = false;
  // missing and the result are separate: a miss beeps, and a null result then leaves the card as
  // it was.
  TResult* result = state_.ReadReference(toCodePage(text), &missing);
  if (missing) QApplication::beep();
  if (!result) return;
  // The card is refilled in place, and the registry is told it was used.
  FillCard(result);
  registry_.TouchCard(info_.Id);
}

void TTextForm::DeleteTempFiles() { state_.DeleteTempFiles(); }

void TTextForm::PlaceCard(const TBounds& b) {
  move(b.Left, b.Top);
  resize(b.Width(), b.Height());
}

void TTextForm::MoveCard(int left, int top) { move(left, top); }

// Right and bottom are x + width and y + height: x 100 with width 400 gives 500.
TBounds TTextForm::CardBounds() const { return {x(), y(), x() + width(), y() + height()}; }

void TTextForm::ShowCard() {
  show();
  raise();
  activateWindow();
}

// The close is accepted, but the window is only hidden and marked closed, which stops pending
// captures; its temporary files are removed here.
void TTextForm::closeEvent(QCloseEvent* event) {
  event->accept();
  hide();
  info_.Closed = true;
  DeleteTempFiles();
}

void TTextForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Only resizes are written to info_ here.
  info_.SetBounds(CardBounds());
}

// Runs on every show: the context translates the window, then ApplyView makes the panels match the
// flags.
void TTextForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (context_.Translate) context_.Translate(this);
  ApplyView();
}

void TTextForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Both gaining and losing activation touch the card in the registry.
  if (event->type() == QEvent::ActivationChange) registry_.TouchCard(info_.Id);
}
