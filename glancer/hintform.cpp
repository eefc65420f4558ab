#include "glancer/hintform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

#include "client/ui/aboutform.h"
#include "client/ui/browser.h"
#include "client/ui/codepage.h"
#include "client/ui/localizer.h"
#include "glancer/chordhook.h"
#include "glancer/dictform.h"
#include "glancer/eventthread.h"
#include "glancer/glyphs.h"
#include "glancer/optionsform.h"
#include "glancer/placement.h"
#include "platform/events.h"
#include "platform/x11/keyboardlayout.h"

namespace {
constexpr int kHeaderHeight = 18;
constexpr int kFooterHeight = 19;
constexpr int kButton = 17;
constexpr int kGrip = 16;
constexpr int kListRows = 5;
const QColor kActiveHeader(180, 201, 180);

std::string bytes(const QString& text) { return toCodePage(text).toStdString(); }
QString text(const std::string& bytes) { return fromCodePage(bytes); }
}  // namespace

THintForm::TMessageBox& THintForm::messageBox() {
  static TMessageBox box = [](QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::information(parent, caption, text);
  };
  return box;
}

THintForm::THintForm(const QString& dir, TBrowserFactory browser)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      programDir(dir.toStdString()) {
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  setObjectName("HintForm");
  setWindowTitle("Glancer");
  cursorPos = [] { return QCursor::pos(); };
  desktopSize = [] {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualSize() : QSize(1024, 768);
  };
  localizer = new TLocalizer(this);
  localizer->setProgramFile(QString::fromStdString(programDir) + "Glancer");
  createControls(std::move(browser));
  createActions();
  connect(localizer, &TLocalizer::translated, this, &THintForm::TranslateTexts);
  TranslateTexts();
}

THintForm::~THintForm() { ShutDown(); }

void THintForm::setTempDir(const QString& dir) {
  core.TempDir = dir.toStdString();
  if (!core.TempDir.empty() && core.TempDir.back() != '/') core.TempDir += '/';
}

void THintForm::createControls(TBrowserFactory browser) {
  setMinimumSize(placement::kMinimumSize);
  resize(placement::kDesignSize);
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
  auto button = [this](const char* name, const char* hint, glyphs::TGlyph glyph) {
    auto* b = new QToolButton(HeaderPanel);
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
  MenuButton = button("MenuButton", "Menu", glyphs::TGlyph::Menu);
  StayButton = button("StayButton", "Stay", glyphs::TGlyph::Stay);
  StayButton->setCheckable(true);
  FirstButton = button("FirstButton", "First record", glyphs::TGlyph::First);
  NextButton = button("NextButton", "Next record", glyphs::TGlyph::Next);
  HideButton = button("HideButton", "Hide", glyphs::TGlyph::Hide);
  DictLabel = new QLabel("<< - >>", HeaderPanel);
  DictLabel->setObjectName("DictLabel");
  DictLabel->setTextFormat(Qt::PlainText);
  for (QWidget* w : {static_cast<QWidget*>(HeaderPanel), static_cast<QWidget*>(DictLabel)}) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }

  TextPanel = new QWidget(Panel);
  TextPanel->setObjectName("TextPanel");
  auto* textLayout = new QHBoxLayout(TextPanel);
  textLayout->setContentsMargins(0, 0, 0, 0);
  TextBrowser = browser ? browser(TextPanel) : TBrowser::create(TextPanel);
  TextBrowser->setObjectName("TextBrowser");
  TextBrowser->setToolTip("browser");
  textLayout->addWidget(TextBrowser);

  FooterPanel = new QWidget(Panel);
  FooterPanel->setObjectName("FooterPanel");
  FooterPanel->hide();
  QueryCombo = new QComboBox(FooterPanel);
  QueryCombo->setObjectName("QueryCombo");
  QueryCombo->setMaxVisibleItems(kListRows);
  QueryCombo->setFocusPolicy(Qt::NoFocus);
  QueryCombo->installEventFilter(this);
  QueryEdit = new QLineEdit(FooterPanel);
  QueryEdit->setObjectName("QueryEdit");
  QueryEdit->setMouseTracking(true);
  QueryEdit->installEventFilter(this);
  ResizeImage = new QLabel(FooterPanel);
  ResizeImage->setObjectName("ResizeImage");
  ResizeImage->setPixmap(glyphs::icon(glyphs::TGlyph::Grip).pixmap(kGrip, kGrip));
  ResizeImage->setCursor(Qt::SizeFDiagCursor);
  ResizeImage->setMouseTracking(true);
  ResizeImage->installEventFilter(this);
  // The drop-down list opens inside the window, above the footer, and leaves the
  // keyboard with the query line.
  QueryList = new QListView(this);
  QueryList->setObjectName("QueryList");
  QueryList->setModel(QueryCombo->model());
  QueryList->setFocusPolicy(Qt::NoFocus);
  QueryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QueryList->hide();
  connect(QueryList, &QListView::clicked, this,
          [this](const QModelIndex& i) { takeListItem(i.row()); });
  connect(QueryEdit, &QLineEdit::textChanged, this, &THintForm::queryChanged);

  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  connect(Timer, &QTimer::timeout, this, &THintForm::HideTimerTick);

  TrayIcon = new QSystemTrayIcon(this);
  TrayIcon->setObjectName("TrayIcon");
  TrayIcon->setToolTip("Glancer");
  setTrayImage(1);
  connect(TrayIcon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason r) { TrayActivated(int(r)); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    QPalette hp = HeaderPanel->palette();
    hp.setColor(QPalette::Window,
                s == Qt::ApplicationActive ? kActiveHeader : palette().color(QPalette::Button));
    HeaderPanel->setPalette(hp);
  });
  QPalette hp = HeaderPanel->palette();
  hp.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  hp.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
  HeaderPanel->setPalette(hp);
  arrange();
}

void THintForm::createActions() {
  auto action = [this](const char* name, const QString& caption, auto slot) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  StayAction = action("StayAction", "Stay", [this] { ToggleStay(); });
  StayAction->setCheckable(true);
  StayAction->setShortcut(Qt::Key_F4);
  StayAction->setShortcutContext(Qt::WindowShortcut);
  addAction(StayAction);
  HideAction = action("HideAction", "Hide", [this] { HideHintWindow(); });
  OptionsAction = action("OptionsAction", "Options...", [this] { ShowOptions(); });
  DictionariesAction =
      action("DictionariesAction", "Dictionaries...", [this] { ShowDictionaries(); });
  ExitAction = action("ExitAction", "Exit", [this] { emit quitRequested(); });
  MainPopup = new QMenu(this);
  MainPopup->setObjectName("MainPopup");
  MainPopup->addActions({StayAction, HideAction, OptionsAction, DictionariesAction});
  MainPopup->addSeparator();
  MainPopup->addAction(ExitAction);

  ShowHideAction = action("ShowHideAction", "Show/Hide", [this] {
    if (isVisible()) {
      HideHintWindow();
    } else {
      State().AutoHide = false;
      ShowHintWindow(false);
    }
  });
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
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WindowShortcut);
  connect(esc, &QShortcut::activated, this, [this] { HideHintWindow(); });
}

void THintForm::arrange() {
  const int w = width(), h = height();
  Panel->setGeometry(0, 0, w, h);
  const int inner = w - 2;
  HeaderPanel->setGeometry(1, 1, inner, kHeaderHeight);
  MenuButton->move(0, 0);
  StayButton->move(kButton, 0);
  FirstButton->move(2 * kButton, 0);
  NextButton->move(3 * kButton, 0);
  HideButton->move(inner - kButton, 0);
  DictLabel->setGeometry(74, 0, std::max(0, inner - kButton - 74), kButton);
  const bool stay = FooterPanel->isVisibleTo(this);
  const int textTop = 1 + kHeaderHeight;
  const int footerTop = h - 1 - kFooterHeight;
  TextPanel->setGeometry(1, textTop, inner, (stay ? footerTop : h - 1) - textTop);
  FooterPanel->setGeometry(1, footerTop, inner, kFooterHeight);
  QueryCombo->setGeometry(0, 0, inner - kGrip, kFooterHeight);
  QueryEdit->setGeometry(0, 0, std::max(0, inner - kGrip - 18), kFooterHeight);
  ResizeImage->setGeometry(inner - kGrip, (kFooterHeight - kGrip) / 2, kGrip, kGrip);
  const int rowHeight = QueryList->sizeHintForRow(0) > 0 ? QueryList->sizeHintForRow(0) : 16;
  const int listHeight = std::min(kListRows * rowHeight + 4, std::max(0, footerTop - textTop));
  QueryList->setGeometry(1, footerTop - listHeight, inner - kGrip, listHeight);
}

void THintForm::resizeEvent(QResizeEvent*) { arrange(); }

// ---- start-up, settings, shutdown

void THintForm::StartUp() {
  State().Initialising = true;
  installHook();
  const std::string layout = platform::x11::currentKeyboardLayout();
  const std::string error = core.StartUp(programDir, layout, bytes(QueryEdit->text()));
  localizer->setTreeconfFile("Treeconf.dll");
  localizer->setSettingsFile(QString::fromStdString(core.SettingsPath()));
  if (!error.empty()) {
    FailStart(QString::fromStdString(error));
    State().Initialising = false;
    return;
  }
  watchLookUpCommand();
  TrayIcon->show();
  if (!chordsAvailable && hook) {
    TrayIcon->showMessage("Glancer",
                          localizer->message("NoChords",
                                             "Key chords are not available: no X display to "
                                             "watch. Use \"Glancer --lookup-clipboard\" instead."),
                          QSystemTrayIcon::Warning);
  }
  ApplySettings();
  State().Initialising = false;
  // The first reduction loads the morphology (a few tenths of a second): done now, after
  // start-up, rather than at the first chord.
  if (State().MorphologyAvailable && State().Glossa.normalizeStr) {
    QTimer::singleShot(0, this, [this] { State().Glossa.normalizeStr(""); });
  }
}

void THintForm::installHook() {
  hook = std::make_unique<TChordHook>();
  chordsAvailable = hook->Install(hookLibrary.toUtf8().constData());
  if (!chordsAvailable) return;
  eventThread = std::make_unique<TEventThread>([this](TChord) { LookUpClipboard(); });
}

void THintForm::watchLookUpCommand() {
  lookUpEvent = platform::NamedEvent::open(kLookUpEventName);
  if (!lookUpEvent) return;
  lookUpEvent->reset();
  lookUpNotifier = new QSocketNotifier(lookUpEvent->fd(), QSocketNotifier::Read, this);
  connect(lookUpNotifier, &QSocketNotifier::activated, this, [this] {
    lookUpEvent->reset();
    LookUpClipboard();
  });
}

void THintForm::SetDefaults() {
  core.SetDefaults(platform::x11::currentKeyboardLayout(), bytes(QueryEdit->text()));
}

void THintForm::ApplySettings() {
  const TGlancerSettings s = core.ApplySettings();
  keyListLimit = s.KeyListLimit;
  if (!s.KeyboardLayout.empty()) platform::x11::activateKeyboardLayout(s.KeyboardLayout);
  Timer->setInterval(s.HideInterval);
  LoadDictSet(core.GetStr("DICT", "DictSetFile"));
  setGeometry(placement::keepOnDesktop(s.Bounds, desktopSize()));
  if (eventThread) {
    eventThread->SetCtrlCC(s.CtrlCC);
    eventThread->SetCtrlInsIns(s.CtrlInsIns);
  }
  localizer->setLocaleId(s.LocaleId);
  localizer->translateAll();
  LookUp(s.LastKey, false);
}

void THintForm::FailStart(const QString& text) {
  failed = true;
  message(QApplication::applicationName(), text);
  core.RecordLastExit(bytes(text));
  QTimer::singleShot(0, this, &THintForm::quitRequested);
}

void THintForm::LoadDictSet(const std::string& name) {
  const TDictSetLoad load = core.LoadDictSet(name);
  if (!load.Found) {
    message(localizer->message("Error", "Error"),
            localizer->message("DictSetMissing", "Dictionary set file doesn't exist: ") +
                text(load.Path));
    return;
  }
  if (!dictForm) return;
  dictForm->Clear();
  for (int i = 0; i < State().Dicts.Count(); ++i) {
    const TDictWrapper* w = State().Dicts.WrapperAt(i);
    dictForm->AddItem(text(core.DictName(w->Id)), w->Id, w->Active != 0);
  }
}

int THintForm::OpenDictionary(const std::string& path, int active) {
  const int id = core.OpenDictionary(path, active);
  if (dictForm) dictForm->AddItem(text(core.DictName(id)), id, active != 0);
  return id;
}

void THintForm::SaveSettings(bool withDictSet) {
  std::string layout = platform::x11::currentKeyboardLayout();
  if (layout.empty()) layout = core.GetStr("KEYLIST", "KeyboardLayout");
  core.SaveSettings(geometry(), layout, bytes(QueryEdit->text()), localizer->localeId(),
                    withDictSet);
  localizer->setSettingsFile(QString::fromStdString(core.SettingsPath()));
}

void THintForm::SaveDictSet(const std::string& name, bool underWorkDir) {
  core.SaveDictSet(name, underWorkDir);
}

void THintForm::ShutDown() {
  if (shutDown) return;
  shutDown = true;
  if (State().SettingsHandle) SaveSettings();
  TrayIcon->hide();
  if (eventThread) eventThread->Stop();
  if (hook) hook->Remove();
  delete lookUpNotifier;
  lookUpNotifier = nullptr;
  lookUpEvent.reset();
  core.FreeResult();
  core.RemoveTempFiles();
}

void THintForm::message(const QString& caption, const QString& text) {
  messageBox()(isVisible() ? this : nullptr, caption, text);
}

// ---- reading

void THintForm::setQueryText(const QString& text) {
  if (QueryEdit->text() == text) return;  // typing: the cursor stays where it is
  queryBusy = true;
  QueryEdit->setText(text);
  queryBusy = false;
}

void THintForm::LookUp(const std::string& word, bool fromChord) {
  setQueryText(text(word));
  std::string looked;
  if (!core.Find(word, &looked)) return;
  TrayIcon->setToolTip("[" + text(looked) + "] - Glancer");
  RenderRecord();
  if (!State().Initialising) ShowHintWindow(fromChord);
}

void THintForm::RefreshLookUp() { LookUp(bytes(QueryEdit->text()), false); }

void THintForm::LookUpClipboard() {
  const QString clip = QGuiApplication::clipboard()->text();
  LookUp(bytes(clip), true);
}

void THintForm::RenderRecord() {
  const std::string path = core.RenderRecord();
  DictLabel->setText(text(core.DictLabel()));
  if (!path.empty()) TextBrowser->Navigate(QString::fromStdString(path));
}

void THintForm::FirstRecord() {
  if (core.First()) RenderRecord();
}

void THintForm::NextRecord() {
  if (core.Next()) RenderRecord();
}

QString THintForm::TrayToolTip() const { return TrayIcon->toolTip(); }

void THintForm::setTrayImage(int index) {
  trayImage = index;
  TrayIcon->setIcon(glyphs::trayIcon(index == 0));
}

void THintForm::ShowHintWindow(bool nearCursor) {
  if (nearCursor && !isVisible()) move(placement::atCursor(cursorPos(), size(), desktopSize()));
  show();
  raise();
  activateWindow();
  setFocus();
  setTrayImage(0);
  RestartHideTimer();
  ShowHideAction->setText(hideText);
}

void THintForm::HideHintWindow() {
  setListOpen(false);
  hide();
  State().AutoHide = true;
  setTrayImage(1);
  ShowHideAction->setText(showText);
}

void THintForm::RestartHideTimer() {
  Timer->stop();
  Timer->start();
}

void THintForm::HideTimerTick() {
  if (!isVisible() || !State().AutoHide) return;
  const QPoint p = cursorPos() - pos();
  const bool outside = p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height();
  if (outside && core.GetInt("WINDOW", "HideGlancer") != 0) HideHintWindow();
}

void THintForm::setStayLook(bool stay) {
  StayButton->setChecked(stay);
  StayAction->setChecked(stay);
  FooterPanel->setVisible(stay);
  if (!stay) setListOpen(false);
  arrange();
  if (stay) {
    QueryEdit->setFocus();
    QueryEdit->selectAll();
  }
}

void THintForm::ToggleStay() {
  State().AutoHide = !State().AutoHide;
  setStayLook(!State().AutoHide);
  RestartHideTimer();
}

void THintForm::showEvent(QShowEvent*) {
  setStayLook(!State().AutoHide);
  State().Shown = true;
}

void THintForm::hideEvent(QHideEvent*) { State().Shown = false; }

// ---- query line and key list

void THintForm::queryChanged(const QString& typed) {
  if (queryBusy) return;
  LookUp(bytes(typed), false);
  const auto keys = core.QueryKeys(bytes(typed), keyListLimit);
  setListOpen(false);
  if (!keys) return;
  QueryCombo->clear();
  QStringList items;
  for (const std::string& k : *keys) items << text(k);
  QueryCombo->addItems(items);
  setListOpen(true);
  const int exact = QueryCombo->findText(typed, Qt::MatchFixedString);
  QueryCombo->setCurrentIndex(exact);
  QueryList->setCurrentIndex(QueryCombo->model()->index(exact, 0));
}

void THintForm::setListOpen(bool open) {
  if (open) {
    arrange();
    QueryList->raise();
  }
  QueryList->setVisible(open);
}

void THintForm::takeListItem(int row) {
  if (row < 0 || row >= QueryCombo->count()) return;
  QueryCombo->setCurrentIndex(row);
  QueryEdit->setText(QueryCombo->itemText(row));
  setListOpen(false);
  QueryEdit->setFocus();
}

bool THintForm::queryKey(int key) {
  const int count = QueryCombo->count();
  int row = QueryCombo->currentIndex();
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (count == 0) return true;
      row = key == Qt::Key_Down ? std::min(row + 1, count - 1) : std::max(row - 1, 0);
      QueryCombo->setCurrentIndex(row);
      QueryList->setCurrentIndex(QueryCombo->model()->index(row, 0));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0 && QueryList->isVisible()) QueryEdit->setText(QueryCombo->itemText(row));
      setListOpen(false);
      QueryEdit->setFocus();
      return true;
    case Qt::Key_Escape:
      HideHintWindow();
      return true;
    default:
      return false;
  }
}

// ---- mouse and keys

// The header and the label share these; each event is taken here, so that one the
// label leaves is not handled again by the header beneath it.
bool THintForm::headerMouse(QObject* watched, QEvent* event) {
  auto* me = static_cast<QMouseEvent*>(event);
  auto* w = static_cast<QWidget*>(watched);
  const QPoint at = me->position().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (me->button() == Qt::RightButton) {
        MainPopup->popup(w->mapToGlobal(at));
      } else if (me->button() == Qt::LeftButton) {
        State().Dragging = true;
        State().DragStartX = at.x();
        State().DragStartY = at.y();
      }
      return true;
    case QEvent::MouseButtonRelease:
      State().Dragging = false;
      return true;
    case QEvent::MouseMove:
      if (State().Dragging) {
        const QSize desk = desktopSize();
        const int left = placement::snap(x() + at.x() - State().DragStartX, width(), desk.width());
        const int top = placement::snap(y() + at.y() - State().DragStartY, height(), desk.height());
        move(left, top);
      }
      RestartHideTimer();
      return true;
    default:
      return false;
  }
}

bool THintForm::gripMouse(QEvent* event) {
  auto* me = static_cast<QMouseEvent*>(event);
  const QPoint at = me->position().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      State().Dragging = true;
      State().DragStartX = at.x();
      State().DragStartY = at.y();
      return true;
    case QEvent::MouseButtonRelease:
      State().Dragging = false;
      return true;
    case QEvent::MouseMove:
      if (State().Dragging) {
        resize(at.x() + width() - State().DragStartX, at.y() + height() - State().DragStartY);
      }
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
  if (mouse && (watched == HeaderPanel || watched == DictLabel)) return headerMouse(watched, event);
  if (mouse && watched == ResizeImage) return gripMouse(event);
  if (watched == QueryCombo && t == QEvent::MouseButtonPress) {
    setListOpen(!QueryList->isVisible());
    return true;
  }
  if (watched == QueryEdit) {
    if (t == QEvent::KeyPress) return queryKey(static_cast<QKeyEvent*>(event)->key());
    if (t == QEvent::FocusIn) QTimer::singleShot(0, QueryEdit, &QLineEdit::selectAll);
  }
  if (t == QEvent::MouseMove) RestartHideTimer();
  return QWidget::eventFilter(watched, event);
}

void THintForm::TrayActivated(int reason) {
  switch (QSystemTrayIcon::ActivationReason(reason)) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:  // the second left button up of a quick pair
      if (State().Shown) {
        HideHintWindow();
      } else {
        State().AutoHide = false;
        ShowHintWindow(false);
      }
      break;
    default:
      break;
  }
}

// ---- dialogs and texts

void THintForm::ShowOptions() {
  if (optionsForm) optionsForm->exec();
}

void THintForm::ShowDictionaries() {
  if (dictForm) dictForm->exec();
}

void THintForm::ShowAbout() {
  if (aboutForm) aboutForm->ShowWithCaption("Glancer");
}

void THintForm::TranslateTexts() {
  showText = localizer->message("Show", "Show");
  hideText = localizer->message("Hide", "Hide");
  aboutMcrText = localizer->message(
      "AboutMCR",
      "Morphology by Hunspell, with the irregular forms of WordNet (Princeton University).");
  ShowHideAction->setText(isVisible() ? hideText : showText);
  if (optionsForm) optionsForm->TranslateTexts();
}
