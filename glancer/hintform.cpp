/*
 * THintForm is the frameless, always-on-top tool window that shows a dictionary article for a
 * looked-up word, together with its tray icon, its two menus, its header buttons and a query bar.
 * The constructor builds the widgets and actions, StartUp must run next to start the core, install
 * the key chords and apply settings, and ShutDown saves state exactly once, since the destructor
 * also calls it. Every look-up source (chords, clipboard, typing, followed references and the way
 * back) goes through LookUp. LookUp asks core.Find and then either RenderRecord or showMiss, and
 * ShowHintWindow shows the result. The flags in State() (Initialising, AutoHide, Shown, Dragging)
 * are shared by these paths, and arrange re-lays out every child from placement::hintLayout
 * whenever the size, the footer or the back button changes.
 */
#include "glancer/hintform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "client/ui/localizer.h"
#include "client/ui/messages.h"
#include "client/ui/pronounce.h"
#include "glancer/chordsource.h"
#include "glancer/glyphs.h"
#include "glancer/lookupcommand.h"
#include "glancer/placement.h"
#include "glancer/querybar.h"
#include "platform/x11/focus.h"
#include "platform/x11/keyboardlayout.h"
#include "vellum/metadata.h"

using namespace placement;

namespace {
// Header colour while the application is active; at other times the header takes the palette's
// Button colour.
const QColor kActiveHeader(180, 201, 180);

// Every string passed to or taken from the core goes through these two code-page conversions.
std::string bytes(const QString& text) { return toCodePageString(text); }
QString text(const std::string& bytes) { return fromCodePage(bytes); }
}  // namespace

// The cursor and screen lookups are stored as callables, and every placement call below reads them
// through these members; with no primary screen they fall back to 1024×768.
THintForm::THintForm(TGlancer& glancer, TBrowserFactory browser)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      core(glancer) {
  std::string programDir = core.ProgramDir();
  // A trailing slash is added so the appended file name lands inside the directory: "/opt/g"
  // becomes "/opt/g/Glancer".
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  setObjectName("HintForm");
  setWindowTitle("Glancer");
  cursorPos = [] { return QCursor::pos(); };
  desktopSize = [] {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualSize() : QSize(1024, 768);
  };
  availableArea = [] {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableVirtualGeometry() : QRect(0, 0, 1024, 768);
  };
  localizer = new TLocalizer(this);
  localizer->setProgramFile(QString::fromStdString(programDir) + "Glancer");
  createControls(std::move(browser));
  createActions();
  connect(localizer, &TLocalizer::translated, this, &THintForm::TranslateTexts);
  // TranslateTexts sets ShowHideAction's text, so it must run after createActions.
  TranslateTexts();
}

THintForm::~THintForm() { ShutDown(); }

void THintForm::setTempDir(const QString& dir) {
  std::string d = dir.toStdString();
  // Same trailing-slash rule as the program directory.
  if (!d.empty() && d.back() != '/') d += '/';
  core.SetTempDir(d);
}

void THintForm::createControls(TBrowserFactory browser) {
  setMinimumSize(placement::kMinimumSize);
  resize(placement::kDesignSize);
  // The window borrows the tooltip colours, so the hint looks like a tooltip.
  QPalette tip = QToolTip::palette();
  QPalette p = palette();
  p.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
  p.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
  setPalette(p);
  setAutoFillBackground(true);
  QFont f = font();
  f.setPointSize(8);
  setFont(f);

  Panel = new QFrame(this);
  Panel->setObjectName("Panel");
  Panel->setFrameShape(QFrame::Box);
  Panel->setLineWidth(1);

  HeaderPanel = new QWidget(Panel);
  HeaderPanel->setObjectName("HeaderPanel");
  HeaderPanel->setAutoFillBackground(true);
  HeaderPanel->setContextMenuPolicy(Qt::NoContextMenu);
  // The header's buttons from the left (Hide stands at the right end: arrange).
  auto button = [this](const char* name, const char* hint, glyphs::TGlyph glyph, int slot = -1) {
    auto* b = new QToolButton(HeaderPanel);
    if (slot >= 0) b->move(slot * kButton, 0);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(glyphs::icon(glyph));
    b->setIconSize(QSize(11, 11));
    b->setFixedSize(kButton, kButton);
    b->setMouseTracking(true);
    b->installEventFilter(this);
    return b;
  };
  MenuButton = button("MenuButton", "Menu", glyphs::TGlyph::Menu, 0);
  StayButton = button("StayButton", "Stay", glyphs::TGlyph::Stay, 1);
  StayButton->setCheckable(true);
  FirstButton = button("FirstButton", "First record", glyphs::TGlyph::First, 2);
  NextButton = button("NextButton", "Next record", glyphs::TGlyph::Next, 3);
  HideButton = button("HideButton", "Hide", glyphs::TGlyph::Hide);
  BackButton = button("BackButton", "Back", glyphs::TGlyph::Back);
  // Back stays hidden until FollowReference leaves something to go back to.
  BackButton->hide();
  PronounceButton = button("PronounceButton", "Pronounce", glyphs::TGlyph::Speaker);
  PronounceButton->setToolTip(pronounce::hint());
  DictLabel = new QLabel("<< - >>", HeaderPanel);
  DictLabel->setObjectName("DictLabel");
  DictLabel->setTextFormat(Qt::PlainText);
  // With mouse tracking on, moves arrive without a button pressed, so the hide timer restarts
  // while the pointer hovers over the header.
  for (QWidget* w : {static_cast<QWidget*>(HeaderPanel), static_cast<QWidget*>(DictLabel)}) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }

  TextPanel = new QWidget(Panel);
  TextPanel->setObjectName("TextPanel");
  auto* textLayout = new QHBoxLayout(TextPanel);
  textLayout->setContentsMargins(0, 0, 0, 0);
  // A null factory falls back to the default browser.
  TextBrowser = browser ? browser(TextPanel) : TBrowser::create(TextPanel);
  TextBrowser->setObjectName("TextBrowser");
  TextBrowser->setToolTip("browser");
  connect(TextBrowser, &TBrowser::zoomChanged, this,
          [this](int percent) { core.Settings.ArticleZoom = percent; });
  connect(TextBrowser, &TBrowser::wordChosen, this,
          [this](const QString& word) { LookUp(bytes(word), false); });
  textLayout->addWidget(TextBrowser);
  // TextBrowser, RecordErrorLabel and MissLabel share this row; RenderRecord and showMiss always
  // leave exactly one of them visible.
  RecordErrorLabel = new QLabel(TextPanel);
  RecordErrorLabel->setObjectName("RecordErrorLabel");
  RecordErrorLabel->setTextFormat(Qt::PlainText);
  RecordErrorLabel->setWordWrap(true);
  RecordErrorLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  RecordErrorLabel->setMargin(4);
  RecordErrorLabel->hide();
  textLayout->addWidget(RecordErrorLabel);
  MissLabel = new QLabel(TextPanel);
  MissLabel->setObjectName("MissLabel");
  MissLabel->setTextFormat(Qt::RichText);
  MissLabel->setWordWrap(true);
  MissLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  MissLabel->setMargin(4);
  MissLabel->hide();
  textLayout->addWidget(MissLabel);
  connect(TextBrowser, &TBrowser::referenceClicked, this, &THintForm::FollowReference);
  connect(TextBrowser, &TBrowser::downloadComplete, this, [this] { updatePronounceButton(); });

  // The query bar is visible only in Stay mode; setStayLook toggles it.
  FooterPanel = new THintQueryBar(Panel, this);
  FooterPanel->hide();
  QueryCombo = FooterPanel->QueryCombo;
  QueryEdit = FooterPanel->QueryEdit;
  QueryList = FooterPanel->QueryList;
  ResizeImage = FooterPanel->ResizeImage;
  // The grip is filtered for resize drags; the combo and the edit are filtered so their mouse
  // moves restart the hide timer.
  for (QWidget* w : {static_cast<QWidget*>(QueryCombo), static_cast<QWidget*>(QueryEdit),
                     static_cast<QWidget*>(ResizeImage)}) {
    w->installEventFilter(this);
  }
  connect(FooterPanel, &THintQueryBar::typed, this, &THintForm::queryChanged);
  connect(FooterPanel, &THintQueryBar::escapePressed, this, &THintForm::HideHintWindow);

  // Its interval comes from the settings in ApplySettings.
  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  connect(Timer, &QTimer::timeout, this, &THintForm::HideTimerTick);

  TrayIcon = new QSystemTrayIcon(this);
  TrayIcon->setObjectName("TrayIcon");
  TrayIcon->setToolTip("Glancer");
  // Index 1 selects the grey image, the one shown while the window is hidden.
  setTrayImage(1);
  connect(TrayIcon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason r) { TrayActivated(int(r)); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    QPalette hp = HeaderPanel->palette();
    hp.setColor(QPalette::Window,
                s == Qt::ApplicationActive ? kActiveHeader : palette().color(QPalette::Button));
    HeaderPanel->setPalette(hp);
  });
  // The header starts in the inactive colour until the application state changes.
  QPalette hp = HeaderPanel->palette();
  hp.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  hp.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
  HeaderPanel->setPalette(hp);
  // This runs last because arrange positions every child created above.
  arrange();
}

void THintForm::createActions() {
  auto action = [this](const char* name, const QString& caption, auto slot) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    // The triggered(bool) argument is dropped, because every slot passed here takes none.
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  BackAction = action("BackAction", "Back", [this] { GoBack(); });
  // The shortcuts use a window context, so they fire only while the hint window is active.
  BackAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  BackAction->setShortcutContext(Qt::WindowShortcut);
  addAction(BackAction);
  StayAction = action("StayAction", "Stay", [this] { ToggleStay(); });
  StayAction->setCheckable(true);
  StayAction->setShortcut(Qt::Key_F4);
  StayAction->setShortcutContext(Qt::WindowShortcut);
  addAction(StayAction);
  PronounceAction = action("PronounceAction", "Pronounce", [this] { Pronounce(); });
  PronounceAction->setShortcut(QKeySequence(QLatin1String(pronounce::kShortcut)));
  PronounceAction->setShortcutContext(Qt::WindowShortcut);
  addAction(PronounceAction);
  HideAction = action("HideAction", "Hide", [this] { HideHintWindow(); });
  OptionsAction = action("OptionsAction", "Options...", [this] { ShowOptions(); });
  DictionariesAction =
      action("DictionariesAction", "Dictionaries...", [this] { ShowDictionaries(); });
  ExitAction = action("ExitAction", "Exit", [this] { emit quitRequested(); });
  MainPopup = new QMenu(this);
  MainPopup->setObjectName("MainPopup");
  MainPopup->addActions(
      {StayAction, PronounceAction, HideAction, OptionsAction, DictionariesAction});
  MainPopup->addSeparator();
  MainPopup->addAction(ExitAction);

  // A visible window is hidden, a hidden one is shown.
  ShowHideAction = action("ShowHideAction", "Show/Hide", [this] { showOrHide(isVisible()); });
  // The tray menu has its own actions for the same commands as the main menu.
  TrayOptionsAction = action("TrayOptionsAction", "Options ...", [this] { ShowOptions(); });
  TrayDictionariesAction =
      action("TrayDictionariesAction", "Dictionaries ...", [this] { ShowDictionaries(); });
  AboutAction = action("AboutAction", "About", [this] { ShowAbout(); });
  TrayExitAction = action("TrayExitAction", "Exit", [this] { emit quitRequested(); });
  TrayIconPopup = new QMenu(this);
  TrayIconPopup->setObjectName("TrayIconPopup");
  TrayIconPopup->addActions({ShowHideAction, TrayOptionsAction, TrayDictionariesAction});
  TrayIconPopup->addSeparator();
  TrayIconPopup->addAction(AboutAction);
  TrayIconPopup->addSeparator();
  TrayIconPopup->addAction(TrayExitAction);
  TrayIconPopup->setDefaultAction(ShowHideAction);
  // The tray host opens the menu: under the desktop's notifier protocol no other way
  // reaches it.
  TrayIcon->setContextMenu(TrayIconPopup);

  connect(MenuButton, &QToolButton::clicked, this,
          [this] { MainPopup->popup(QPoint(x() + 2, y() + 20)); });
  connect(StayButton, &QToolButton::clicked, this, [this] { ToggleStay(); });
  connect(FirstButton, &QToolButton::clicked, this, [this] { FirstRecord(); });
  connect(NextButton, &QToolButton::clicked, this, [this] { NextRecord(); });
  connect(HideButton, &QToolButton::clicked, this, [this] { HideHintWindow(); });
  connect(BackButton, &QToolButton::clicked, this, [this] { GoBack(); });
  connect(PronounceButton, &QToolButton::clicked, this, [this] { Pronounce(); });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WindowShortcut);
  connect(esc, &QShortcut::activated, this, [this] { HideHintWindow(); });
}

void THintForm::arrange() {
  // The layout depends on whether the footer is visible, so a Stay toggle must call this again.
  const THintLayout l =
      hintLayout(size(), FooterPanel->isVisibleTo(this), FooterPanel->rowHeight());
  Panel->setGeometry(l.Panel);
  HeaderPanel->setGeometry(l.Header);
  HideButton->move(l.HideLeft, 0);
  QRect label = l.DictLabel;
  // Once there is history, the back button takes one button width from the label.
  if (!history.empty()) label.setWidth(std::max(0, label.width() - kButton));
  // In a narrow window the pronounce button gives way to the label (F2 and the menu
  // still pronounce).
  constexpr int kLabelRoom = 80;
  // Pronounce shows only if the label keeps at least 80 pixels after giving up another button. For
  // example, with a kButton of 16, a 100-pixel label leaves 84, so the button shows and the label
  // becomes 84 wide.
  const bool pronounceRoom = label.width() - kButton >= kLabelRoom;
  PronounceButton->setVisible(pronounceRoom);
  int left = l.HideLeft;
  if (pronounceRoom) {
    left -= kButton;
    PronounceButton->move(left, 0);
    label.setWidth(label.width() - kButton);
  }
  // Back sits left of Pronounce, or left of Hide when Pronounce is hidden; it is moved even while
  // hidden.
  BackButton->move(left - kButton, 0);
  DictLabel->setGeometry(label);
  // Elision depends on the label's new width, so fitting must follow setGeometry.
  fitDictLabel();
  TextPanel->setGeometry(l.Text);
  FooterPanel->setGeometry(l.Footer);
  FooterPanel->place(l);
}

void THintForm::resizeEvent(QResizeEvent*) { arrange(); }

// ---- start-up, settings, shutdown

void THintForm::StartUp() {
  // While Initialising is set, LookUp fills the query line but neither shows the window nor
  // reports a miss.
  State().Initialising = true;
  // Chords are installed before the core starts so that EventError below can report on them.
  chords.Install(hookLibrary.toStdString(), [this] { LookUpClipboard(); });
  const std::string layout = platform::x11::currentKeyboardLayout();
  const TProgramShell::TStart start = core.StartUp(layout, bytes(QueryEdit->text()));
  localizer->setTreeconfFile("Treeconf.dll");
  localizer->setSettingsFile(QString::fromStdString(core.SettingsPath()));
  if (!start.SetAsideMessage.empty()) {
    showNotice(setAsideText(text(core.SettingsPath()), text(start.SetAsideAs)));
  }
  // On failure nothing past this point runs: no tray icon, no settings, no event watching.
  if (!start.Ok) {
    FailStart(QString::fromStdString(start.Failure));
    State().Initialising = false;
    return;
  }
  std::string eventError = chords.EventError();
  // The error slot is passed only while no chord error is known, so an earlier error is kept
  // rather than overwritten.
  chords.WatchCommand(
      kLookUpEventName, [this] { LookUpClipboard(false); },
      eventError.empty() ? &eventError : nullptr);
  // showOrHide(false) always shows the window.
  chords.WatchCommand(kShowEventName, [this] { showOrHide(false); });
  TrayIcon->show();
  if (!eventError.empty()) {
    // Said once, with the reason: nothing else would tell why chords do nothing.
    showNotice(localizer->message("NoChordEvents", "Key chords are off: %1")
                   .arg(QString::fromLocal8Bit(eventError)));
  } else if (!chords.Available()) {
    showNotice(localizer->message("NoChords",
                                  "Key chords are not available: no X display to "
                                  "watch. Use \"Glancer --lookup-clipboard\" instead."));
  }
  ApplySettings();
  State().Initialising = false;
  // After start-up rather than at the first chord.
  if (core.CanWarmUpMorphology()) QTimer::singleShot(0, this, [this] { core.WarmUpMorphology(); });
}

void THintForm::showNotice(const QString& notice) {
  // The notice is kept in a list as well as shown in the tray balloon, which may go unseen.
  notices << notice;
  TrayIcon->showMessage("Glancer", notice, QSystemTrayIcon::Warning);
}

void THintForm::ApplySettings() {
  const TGlancerSettings& s = core.ApplySettings();
  keyListLimit = s.QuerySize;
  if (s.RestoreLayout && !s.KeyboardLayout.empty()) {
    platform::x11::activateKeyboardLayout(s.KeyboardLayout);
  }
  Timer->setInterval(hideInterval(s));
  TBrowser::setArticleEngine(TBrowser::articleEngineFromName(text(s.ArticleEngine)));
  // A zoom outside 30–300 percent falls back to 100.
  TextBrowser->SetZoom(s.ArticleZoom >= 30 && s.ArticleZoom <= 300 ? s.ArticleZoom : 100);
  LoadDictSet(s.DictSetFile);
  // The saved geometry is clamped onto the available desktop area.
  setGeometry(placement::keepOnDesktop({s.Left, s.Top, s.Width, s.Height}, availableArea()));
  chords.SetChords(s.CtrlCC, s.CtrlInsIns);
  // A missing locale setting becomes -1 for the localizer.
  localizer->setLocaleId(s.LocaleID == kTreeconfMissingInt ? -1 : s.LocaleID);
  localizer->translateAll();
  // Outside start-up this look-up shows the window whenever the last key is found.
  LookUp(s.LastKey, false);
}

void THintForm::FailStart(const QString& message) {
  // The message and the exit record come before the quit, which is queued so it is emitted only
  // after the caller has returned.
  failed = true;
  this->message(QApplication::applicationName(), message);
  core.RecordLastExit(bytes(message));
  QTimer::singleShot(0, this, &THintForm::quitRequested);
}

void THintForm::LoadDictSet(const std::string& name) {
  const TProgramShell::TSetLoad load = core.LoadDictSet(name);
  const QString error = localizer->message("Error", "Error");
  // A file that is not a set, or a set that cannot be found, is reported, and dictionariesLoaded
  // is not emitted.
  if (load.NotASet || !load.Load.Found) {
    const QString path = text(load.Load.Path);
    message(error, load.NotASet ? notASetText(path) : setMissingText(path));
    return;
  }
  // This is emitted before the question and again after any removal, so listeners always see the
  // current set.
  emit dictionariesLoaded();
  // Asked once: what is removed is out of the set file at once.
  QStringList notOpened;
  for (const std::string& f : load.NotOpened) notOpened << text(f);
  // The question is parented to the window only while it is visible.
  if (askRemoveNotOpened(isVisible() ? this : nullptr, error, notOpened)) {
    core.RemoveNotOpened();
    emit dictionariesLoaded();
  }
}

TWindowState THintForm::windowState() const {
  return {geometry(), platform::x11::currentKeyboardLayout(), bytes(QueryEdit->text()),
          localizer->localeId()};
}

// Saving may change the settings path, so the localizer is pointed at it again.
void THintForm::SaveSettings(bool withDictSet) {
  core.SaveSettings(windowState(), withDictSet);
  localizer->setSettingsFile(QString::fromStdString(core.SettingsPath()));
}

void THintForm::AcceptSettings(bool saveDictSet) {
  SaveSettings(saveDictSet);
  ApplySettings();
}

void THintForm::ShutDown() {
  // The destructor also calls this; the flag makes the second call do nothing.
  if (shutDown) return;
  shutDown = true;
  core.End(windowState());
  localizer->setSettingsFile(QString::fromStdString(core.SettingsPath()));
  TrayIcon->hide();
  chords.Stop();
}

void THintForm::message(const QString& caption, const QString& text) {
  TMessages::current().information(isVisible() ? this : nullptr, caption, text);
}

// ---- reading

void THintForm::LookUp(const std::string& word, bool fromChord) {
  // FollowReference and GoBack set following, so their look-ups keep the way back; any other
  // look-up clears it.
  if (!following && !history.empty()) {
    // A look-up of its own starts a new way back.
    history.clear();
    BackButton->hide();
    arrange();
  }
  // The query line takes the word even when it is not found.
  FooterPanel->setText(text(word));
  std::string looked;
  if (!core.Find(word, &looked)) {
    // A miss says so where the user looked; the empty word shows nothing, and a
    // hidden window opens only for a chord.
    if (word.empty() || State().Initialising || (!fromChord && !isVisible())) return;
    showMiss(text(word));
    ShowHintWindow(fromChord);
    return;
  }
  // The tooltip shows the form the core matched, which may differ from the word asked.
  TrayIcon->setToolTip("[" + text(looked) + "] - Glancer");
  RenderRecord();
  if (!State().Initialising) ShowHintWindow(fromChord);
}

void THintForm::RefreshLookUp() { LookUp(bytes(QueryEdit->text()), false); }

void THintForm::LookUpClipboard(bool afterChord) {
  const std::optional<QString> clip = clipboard.Read(afterChord);
  // An empty or failed read keeps the query line and with it LastKey.
  if (!clip || clip->isEmpty()) return;
  LookUp(bytes(*clip), true);
}

// core.RenderRecord returns the file to show, or an empty path with the reason in error.
void THintForm::RenderRecord() {
  std::string error;
  const std::string path = core.RenderRecord(&error);
  dictLabelText = text(core.DictLabel());
  fitDictLabel();
  MissLabel->hide();
  // Without a file there is nothing to show: say what failed instead of a blank page.
  RecordErrorLabel->setText(path.empty() ? QString::fromLocal8Bit(error) : QString());
  RecordErrorLabel->setVisible(path.empty());
  TextBrowser->setVisible(!path.empty());
  // The article's pictures, style sheets and sounds come from its dictionary only.
  const std::string dict = core.DictFile();
  // With no dictionary the allowed list is empty.
  TextBrowser->AllowDictionaries(
      dict.empty() ? QStringList() : QStringList(QFileInfo(text(dict)).absoluteFilePath()));
  if (!path.empty()) TextBrowser->Navigate(QString::fromStdString(path));
}

void THintForm::updatePronounceButton() {
  // The check may answer after the window is gone; the QPointer turns such a late answer into
  // nothing.
  QPointer<THintForm> self(this);
  pronounce::check(TextBrowser, core.Settings.SpeechOn(),
                   [self](bool usable, const QString& toolTip) {
                     if (!self) return;
                     self->PronounceButton->setEnabled(usable);
                     self->PronounceButton->setToolTip(toolTip);
                   });
}

QString THintForm::KeyLanguage() const {
  // A dictionary id of zero means nothing is shown, so there is no language; a missing metadata
  // value also gives an empty string.
  if (!core.ShownDictId()) return {};
  const char* code = core.State.Dicts.GetDictInfo(core.ShownDictId())
                         ->Value(Vellum::Metadata::kKeyLanguage.data());
  return code ? QString::fromLatin1(code) : QString();
}

void THintForm::Pronounce() {
  const std::string key = core.ShownKey();
  // Nothing is said when there is no key or the browser is hidden behind a miss or an error.
  if (key.empty() || !TextBrowser->isVisibleTo(this)) return;
  QPointer<THintForm> self(this);
  pronounce::say(TextBrowser, text(key), KeyLanguage(), core.Settings.SpeechOn(),
                 [self](pronounce::TOutcome outcome, const QString& why) {
                   if (!self || outcome == pronounce::TOutcome::Sound ||
                       outcome == pronounce::TOutcome::Speech) {
                     return;
                   }
                   // The hint has no status line: the button says why.
                   self->PronounceButton->setToolTip(why);
                   QToolTip::showText(self->PronounceButton->mapToGlobal(QPoint(0, kButton)), why,
                                      self->PronounceButton);
                 });
}

QString THintForm::RecordError() const { return RecordErrorLabel->text(); }

void THintForm::showMiss(const QString& word) {
  constexpr int kShown = 80;  // characters of the word; a whole page copied says no more
  // Words over 80 characters are cut with an ellipsis: a 200-character selection shows its first
  // 80 followed by "…".
  const QString shown = word.size() > kShown ? word.left(kShown) + QChar(0x2026) : word;
  // The word is escaped because the label renders rich text.
  MissLabel->setText("<b>" + shown.toHtmlEscaped() + "</b><br>" + notFoundText.toHtmlEscaped());
  MissLabel->show();
  RecordErrorLabel->hide();
  TextBrowser->hide();
  dictLabelText = QStringLiteral("<< - >>");
  fitDictLabel();
}

QString THintForm::MissText() const {
  // Visibility is tested against TextPanel, so this works while the window itself is hidden.
  return MissLabel->isVisibleTo(TextPanel) ? MissLabel->text() : QString();
}

// The counter is what tells the records apart: the name gives way to it.
void THintForm::fitDictLabel() {
  DictLabel->setToolTip(dictLabelText);
  // The label is expected in the form "< name > [counter]". For "< Big Dict > [2/5]", cut is 10,
  // the tail is " > [2/5]" and the name is mid(2, 8), "Big Dict"; other forms are shown as they
  // are.
  const int cut = dictLabelText.lastIndexOf(" > [");
  if (!dictLabelText.startsWith("< ") || cut < 2) {
    DictLabel->setText(dictLabelText);
    return;
  }
  const QString tail = dictLabelText.mid(cut);
  const QFontMetrics fm(DictLabel->font());
  // The room left for the name is the label width minus the width of "< " plus the tail; if that
  // is negative it is clamped to 0, and the whole name then elides. The tooltip keeps the full
  // text.
  const int room = DictLabel->contentsRect().width() - fm.horizontalAdvance("< " + tail);
  DictLabel->setText(
      "< " + fm.elidedText(dictLabelText.mid(2, cut - 2), Qt::ElideRight, std::max(0, room)) +
      tail);
}

void THintForm::FollowReference(const QString& key) {
  // The current query text is pushed before the look-up replaces it.
  history.push_back(bytes(QueryEdit->text()));
  following = true;
  LookUp(bytes(key), false);
  following = false;
  BackButton->show();
  // The back button now narrows the label, so the layout is redone.
  arrange();
}

void THintForm::GoBack() {
  if (history.empty()) return;
  const std::string word = history.back();
  history.pop_back();
  following = true;
  LookUp(word, false);
  following = false;
  // Once the way back is used up, the button hides.
  BackButton->setVisible(!history.empty());
  arrange();
}

void THintForm::FirstRecord() {
  // The record is redrawn only when the core reports that it moved.
  if (core.First()) RenderRecord();
}

void THintForm::NextRecord() {
  if (core.Next()) RenderRecord();
}

QString THintForm::TrayToolTip() const { return TrayIcon->toolTip(); }

void THintForm::setTrayImage(int index) {
  trayImage = index;
  // Index 0 is the bright "shown" image; any other index gives the grey one.
  TrayIcon->setIcon(glyphs::trayIcon(index == 0));
}

void THintForm::ShowHintWindow(bool nearCursor) {
  // The window jumps to the cursor only when a chord opens it from hidden; an already open window
  // stays where it is.
  if (nearCursor && !isVisible()) move(placement::atCursor(cursorPos(), size(), desktopSize()));
  show();
  raise();
  activateWindow();
  takeFocus(3);
  // In Stay mode the query line keeps the keyboard: focused with its text selected,
  // except while the user types in it (each keystroke looks up and shows).
  if (State().AutoHide) {
    // In auto-hide mode the form takes the focus itself; in Stay mode the query line gets it.
    setFocus();
  } else if (!typing || !QueryEdit->hasFocus()) {
    FooterPanel->focusLine();
  }
  setTrayImage(0);
  RestartHideTimer();
  ShowHideAction->setText(hideText);
}

// After a key pressed in another application the toolkit's own activation carries an
// older time than that application's focus and goes unheard: asked again with the
// server's time now, once the window is mapped.
void THintForm::takeFocus(int tries) {
  // The retry uses X11 focus calls, so it runs only on the xcb platform.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  // The first try runs at once, and later ones follow 100 ms apart. A failed focus request is
  // retried while tries is above 1, so there are at most three attempts.
  QTimer::singleShot(tries == 3 ? 0 : 100, this, [this, tries] {
    if (!isVisible() || isActiveWindow()) return;
    if (!platform::x11::focusWindow(winId()) && tries > 1) takeFocus(tries - 1);
  });
}

void THintForm::HideHintWindow() {
  // An open key list is closed with the window.
  FooterPanel->setListOpen(false);
  hide();
  // Any hide returns the window to auto-hide mode, so the next show starts out of Stay.
  State().AutoHide = true;
  setTrayImage(1);
  ShowHideAction->setText(showText);
}

void THintForm::RestartHideTimer() {
  // Stop then start gives the full interval again from now.
  Timer->stop();
  Timer->start();
}

void THintForm::HideTimerTick() {
  if (!isVisible() || !State().AutoHide) return;
  // The core decides from the cursor's position relative to the window and from the window's size.
  if (core.HidesAtCursor(cursorPos() - pos(), size())) HideHintWindow();
}

void THintForm::setStayLook(bool stay) {
  StayButton->setChecked(stay);
  StayAction->setChecked(stay);
  FooterPanel->setVisible(stay);
  // Leaving Stay closes the key list along with the footer.
  if (!stay) FooterPanel->setListOpen(false);
  arrange();
  // The focus comes after arrange, once the footer is laid out.
  if (stay) FooterPanel->focusLine();
}

void THintForm::ToggleStay() {
  State().AutoHide = !State().AutoHide;
  setStayLook(!State().AutoHide);
  RestartHideTimer();
}

// On every show the footer and the Stay controls follow AutoHide, whatever changed it meanwhile.
void THintForm::showEvent(QShowEvent*) {
  setStayLook(!State().AutoHide);
  // TrayActivated reads Shown to decide between showing and hiding.
  State().Shown = true;
}

void THintForm::hideEvent(QHideEvent*) { State().Shown = false; }

// ---- query line and key list

void THintForm::queryChanged(const QString& typed) {
  // typing stops ShowHintWindow from refocusing the query line, which would select the text under
  // the user's keystrokes.
  typing = true;
  LookUp(bytes(typed), false);
  typing = false;
  const auto keys = core.QueryKeys(bytes(typed), keyListLimit);
  // The list is closed first and reopened only when the core has keys for the typed text.
  FooterPanel->setListOpen(false);
  if (!keys) return;
  QStringList items;
  for (const std::string& k : *keys) items << text(k);
  FooterPanel->showKeys(items, typed);
}

// ---- mouse and keys

// The header and the label move the window, the grip resizes it. Each event is taken
// here, so that one the label leaves is not handled again by the header beneath it.
bool THintForm::dragMouse(QWidget* watched, QEvent* event, bool grip) {
  // The press point is stored in window-state coordinates local to the watched widget, and each
  // move measures from it.
  auto* me = static_cast<QMouseEvent*>(event);
  const QPoint at = me->position().toPoint();
  GlancerState& st = State();
  const QPoint start(st.DragStartX, st.DragStartY);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // A right press on the header or label opens the main menu; on the grip any button starts a
      // resize.
      if (!grip && me->button() == Qt::RightButton) {
        MainPopup->popup(watched->mapToGlobal(at));
      } else if (grip || me->button() == Qt::LeftButton) {
        st.Dragging = true;
        st.DragStartX = at.x();
        st.DragStartY = at.y();
      }
      // Each of the three mouse events is consumed, so the header under the label never handles it
      // a second time.
      return true;
    case QEvent::MouseButtonRelease:
      st.Dragging = false;
      return true;
    case QEvent::MouseMove:
      if (st.Dragging && grip) resize(resizeTo(size(), at, start));
      if (st.Dragging && !grip) move(dragTo(pos(), size(), at, start, desktopSize()));
      RestartHideTimer();
      return true;
    default:
      return false;
  }
}

bool THintForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  const bool mouse =
      t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove;
  // Only the header, the label and the grip drag; mouse events on other watched widgets pass on to
  // the base filter.
  if (mouse && (watched == HeaderPanel || watched == DictLabel || watched == ResizeImage)) {
    return dragMouse(static_cast<QWidget*>(watched), event, watched == ResizeImage);
  }
  // A mouse move over any other watched widget keeps the window open.
  if (t == QEvent::MouseMove) RestartHideTimer();
  return QWidget::eventFilter(watched, event);
}

void THintForm::TrayActivated(int reason) {
  // A click or a double click toggles the window; other reasons are ignored, and the tray host
  // opens the context menu itself.
  switch (QSystemTrayIcon::ActivationReason(reason)) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:  // the second left button up of a quick pair
      showOrHide(State().Shown);
      break;
    default:
      break;
  }
}

// Shown from the tray, the window stays until hidden again.
void THintForm::showOrHide(bool shown) {
  if (shown) {
    HideHintWindow();
  } else {
    // AutoHide is cleared before the show, so the window opens in Stay mode.
    State().AutoHide = false;
    ShowHintWindow(false);
  }
}

// ---- dialogs and texts

void THintForm::ShowOptions() { emit optionsRequested(); }

void THintForm::ShowDictionaries() { emit dictionariesRequested(); }

void THintForm::ShowAbout() { emit aboutRequested(); }

void THintForm::TranslateTexts() {
  showText = localizer->message("Show", "Show");
  hideText = localizer->message("Hide", "Hide");
  notFoundText = localizer->message("NotFound", "Not found");
  // The Show/Hide caption is chosen by the current visibility, matching what ShowHintWindow and
  // HideHintWindow set.
  ShowHideAction->setText(isVisible() ? hideText : showText);
}
