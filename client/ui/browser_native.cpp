/*
 * Draws record pages inside the program with a QTextBrowser subclass, and hands web addresses to a
 * web pane from a plug-in library (all pages, when the article engine is Web). TNativeBrowser
 * keeps its own history of entries, each with its target and the folders and resource files its
 * article may read. Navigate trims the forward history, appends an entry and calls show, which
 * either loads the target in the web pane or decodes the file and rebuilds the document through
 * setArticle: prepareHtml, layoutPlainText, spaceLines, adjustColours and the highlight.
 * TArticleText answers every resource the document asks for itself, from allowed folders or opened
 * resource files only. Completion is reported from the event loop, tagged with a generation so
 * that the completion of a page already left is dropped.
 */
#include "client/ui/browser_native.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>

#include "client/recordpage.h"
#include "client/ui/browser_webpane.h"
#include "client/ui/codepage.h"
#include "client/ui/localizer.h"
#include "client/ui/soundplayer.h"
#include "platform/dynlib.h"

namespace {

// Marks a column of a plain-text article's indentation until the view lays it out
// (a character of the private use area that no article holds).
constexpr char16_t kIndentMark = 0xE6F0;
// Leads each line of a plain-text article on a page of several articles, so that layoutPlainText
// can tell those lines from the line breaks of the HTML articles beside them.
constexpr char16_t kLineMark = 0xE6F1;
// A tab at the start of a line becomes four columns of indentation, a space one.
constexpr int kTabColumns = 4;
constexpr int kHangColumns = 3;           // the hanging indent of a wrapped line
constexpr int kPageMargin = 9;            // pixels around the article
// The application font is raised to this size before the zoom is applied, so at 150 percent a
// 9-point font becomes 10.5 × 1.5 = 15.75 points.
constexpr double kSmallestPoints = 10.5;  // the article's text at zoom 100
// Line height in percent of the font's own spacing, set on every block by spaceLines.
constexpr int kLineHeight = 118;          // percent of the font's line spacing

// A text of the view in the interface language (the program's language file, section
// Custom-Messages), else in English.
QString say(const char* key, const char* english) {
  // Without a localizer (a test, a tool) the English text is shown.
  const TLocalizer* l = TLocalizer::instance();
  return l ? l->message(QLatin1String(key), QLatin1String(english)) : QLatin1String(english);
}

// Dark when the lightness of the base colour is below the middle of 0 to 255; this chooses the
// highlight colours and whether article-dark.css is added.
bool isDark(const QPalette& p) { return p.color(QPalette::Base).lightness() < 128; }

// Read as UTF-8; a file that cannot be opened gives an empty string, so a missing sheet simply
// adds nothing.
QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Record bytes in the code page they were written in.
QString decodeRecord(const QByteArray& bytes) {
  // Four ways in: UTF-8 or an empty name decode directly; the installation's code page goes
  // through fromCodePage, so records and the rest of the program share one table; any other name
  // goes through QStringDecoder; a name it does not know falls back to UTF-8.
  const QByteArray name = TBrowser::recordCodePage();
  if (name.compare("UTF-8", Qt::CaseInsensitive) == 0 || name.isEmpty())
    return QString::fromUtf8(bytes);
  if (name == installationCodePage()) return fromCodePage(bytes);
  QStringDecoder decoder(name.constData());
  if (decoder.isValid()) return decoder.decode(bytes);
  return QString::fromUtf8(bytes);
}

// The page of a data: address (the card's notice when no record file could be made).
QString decodeDataUrl(const QString& target) {
  // "data:text/html,a%20b" has the head "data:text/html" and is percent-decoded to "a b"; a head
  // ending in ";base64" is base64-decoded instead. Without a comma the page is empty. The bytes
  // are always read as UTF-8.
  const qsizetype comma = target.indexOf(',');
  if (comma < 0) return {};
  const QString head = target.left(comma);
  const QByteArray body = target.mid(comma + 1).toLatin1();
  const QByteArray bytes = head.endsWith(";base64") ? QByteArray::fromBase64(body)
                                                    : QByteArray::fromPercentEncoding(body);
  return QString::fromUtf8(bytes);
}

QString errorPage(const QString& text) {
  // Escaped, so that a path or an error text holding < or & shows as text and not as markup.
  return "<html><body><p>" + text.toHtmlEscaped() + "</p></body></html>";
}

// The relative luminance of the sRGB colour: each channel made linear, then weighted; black gives
// 0, white 1.
double luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // The ratio runs from 1 (equal colours) to 21: white on black gives (1 + 0.05) / (0 + 0.05) =
  // 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TWebPaneFactory webPaneFactory() {
  // The static initialiser runs once, so the library is loaded at most once. A failed load or a
  // missing symbol is kept as a null factory and is never tried again while the program runs.
  static TWebPaneFactory factory = [] {
    void* lib = platform::loadLibrary(kWebPaneLibrary);
    return lib ? reinterpret_cast<TWebPaneFactory>(platform::bindSymbol(lib, kWebPaneFactory))
               : nullptr;
  }();
  return factory;
}

}  // namespace

// ---- the article view ----

TArticleText::TArticleText(QWidget* parent) : QTextBrowser(parent) {
  // Links are never followed by QTextBrowser itself; TNativeBrowser's anchorClicked handler
  // decides what each target does.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setUndoRedoEnabled(false);
  setFrameShape(QFrame::NoFrame);
  document()->setDocumentMargin(kPageMargin);
  setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
}

bool TArticleText::allowed(const QString& path) const {
  // The canonical path resolves symbolic links and "..", so a name cannot leave a folder through
  // them. A file that does not exist gives an empty path and is refused. Folders are stored
  // canonical with a trailing "/", so "/a/bc" does not match the folder "/a/b/".
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonical.isEmpty()) return false;
  return std::any_of(Folders.begin(), Folders.end(),
                     [&](const QString& f) { return canonical.startsWith(f); });
}

namespace {

// The most an article's picture, style sheet or sound may hold.
constexpr qint64 kMaxNamedFile = 64 << 20;

// The resource file of an index, opened once for as long as it stays the same file.
std::shared_ptr<const resources::TResourceFile> openResources(const QString& indexFile) {
  // Cached per resource file path. The file is opened again when its size or modification time
  // change or it reports damage; otherwise every browser shares the one open file.
  struct TOpened {
    QDateTime Modified;
    qint64 Size = -1;
    std::shared_ptr<const resources::TResourceFile> File;
  };
  static std::map<QString, TOpened> opened;
  const QString path = QString::fromStdString(resources::fileFor(indexFile.toStdString()));
  const QFileInfo info(path);
  // A resource file that has gone away loses its cache entry, and its dictionary is then searched
  // on disk only.
  if (!info.isFile()) {
    opened.erase(path);
    return nullptr;
  }
  TOpened& o = opened[path];
  if (!o.File || o.File->damaged() || o.Modified != info.lastModified() || o.Size != info.size()) {
    o.File = resources::TResourceFile::open(path.toStdString());
    o.Modified = info.lastModified();
    o.Size = info.size();
  }
  return o.File;
}

// A sound address's name: "sound://img/a.wav" names "img/a.wav" (the host part of an
// address loses its letter case; the resources' lookup ignores it where it must).
QString soundName(const QUrl& url) {
  return url.host(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded);
}

}  // namespace

// Looks in the allowed dictionaries' resource files first, by the name relative to the article,
// then on disk under Base, inside the allowed folders only. At most kMaxNamedFile bytes (64 MiB)
// are handed out. fileName receives the last part of the name, for the sound player.
bool TArticleText::readNamed(const QUrl& url, QByteArray* bytes, QString* fileName) const {
  // The name relative to the article: what the resources are looked up by.
  QString relative;
  QUrl target = url;
  // A sound address is treated as a relative name, so it resolves against Base like any link of
  // the article.
  if (url.scheme() == QLatin1String("sound")) {
    relative = soundName(url);
    target = QUrl(relative);
  } else if (url.isRelative()) {
    relative = url.path(QUrl::FullyDecoded);
  }
  if (target.isRelative()) {
    // With no Base and no resource files there is nothing a relative name could be looked up in.
    if (Base.isEmpty() && Resources.empty()) return false;
    // With resource files but no Base the name resolves against "/", which only serves the lookup
    // below; the disk is not read without a Base.
    target = QUrl::fromLocalFile(Base.isEmpty() ? QStringLiteral("/") : Base).resolved(target);
  }
  if (!target.isLocalFile()) return false;
  QString path = target.toLocalFile();
  // An absolute file inside an allowed folder is also looked up in the resources by the rest of
  // its path: "/d/img/a.png" under "/d/" gives "img/a.png". Where several folders match, the last
  // one wins.
  if (relative.isEmpty()) {
    for (const QString& f : Folders) {
      if (path.startsWith(f)) relative = path.mid(f.size());
    }
  }
  if (!relative.isEmpty()) {
    const std::string name = relative.toStdString();
    for (const auto& r : Resources) {
      std::string_view found;
      if (r->find(name, &found)) {
        // No more than a file of the folder gives (below).
        if (found.size() > size_t(kMaxNamedFile)) return false;
        *bytes = QByteArray(found.data(), qsizetype(found.size()));
        if (r->damaged()) return false;
        if (fileName) *fileName = QFileInfo(relative).fileName();
        return true;
      }
    }
  }
  if (Base.isEmpty()) return false;
  // QDir's name filters ignore letter case by default, so "A.PNG" finds "a.png"; the first match
  // is taken.
  if (!QFileInfo::exists(path)) {
    // Dictionaries are written on systems that ignore letter case: the file of that name
    // in any case.
    const QFileInfo asked(path);
    const QStringList same = asked.dir().entryList({asked.fileName()}, QDir::Files);
    if (!same.isEmpty()) path = asked.dir().filePath(same.first());
  }
  // Checked after the letter-case search, so the file actually read is the one that must lie
  // inside an allowed folder.
  if (!allowed(path)) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  *bytes = f.read(kMaxNamedFile);
  if (fileName) *fileName = QFileInfo(path).fileName();
  return true;
}

QVariant TArticleText::loadResource(int type, const QUrl& name) {
  // Inline data is left to the document, which decodes it.
  if (name.scheme() == QLatin1String("data")) return {};
  // Whatever is refused still answers, or the document would read a local file itself.
  const QVariant nothing = type == QTextDocument::ImageResource
                               ? QVariant(QImage(1, 1, QImage::Format_ARGB32_Premultiplied))
                               : QVariant(QString());
  QUrl url = name;
  // A relative name resolves against Base, the first allowed folder or the article's own folder.
  if (url.isRelative()) url = QUrl::fromLocalFile(Base).resolved(name);
  if (!url.isLocalFile()) return nothing;  // nothing remote, ever
  const QString path = url.toLocalFile();
  // The record's linked "record.css" is answered with the view's own sheets beside it:
  // article.css, with article-dark.css added on a dark palette.
  if (type == QTextDocument::StyleSheetResource &&
      QFileInfo(path).fileName() == QLatin1String("record.css")) {
    return TNativeBrowser::viewStyleSheet(path, isDark(palette()));
  }
  // Only images and style sheets are served; any other kind gets the empty answer.
  if (type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource)
    return nothing;
  QByteArray bytes;
  // The original name is passed, not the resolved URL, so a relative name can still be found in
  // the resource files.
  if (!readNamed(name, &bytes, nullptr)) return nothing;
  if (type == QTextDocument::StyleSheetResource) return QString::fromUtf8(bytes);
  QImage image;
  // Bytes that are no image give the 1×1 transparent placeholder.
  return image.loadFromData(bytes) ? QVariant(image) : nothing;
}

void TArticleText::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setObjectName("TextPopup");
  QAction* copy = menu.addAction(say("ArticleCopy", "Copy"), this, &QTextEdit::copy);
  copy->setObjectName("CopyItem");
  // Copy is enabled only with a selection; Copy all copies the plain text of the whole document,
  // with or without a selection.
  copy->setEnabled(textCursor().hasSelection());
  menu.addAction(say("ArticleCopyAll", "Copy all"), this,
                 [this] { QApplication::clipboard()->setText(document()->toPlainText()); })
      ->setObjectName("CopyAllItem");
  menu.addAction(say("ArticleSelectAll", "Select all"), this, &QTextEdit::selectAll)
      ->setObjectName("SelectAllItem");
  menu.exec(event->globalPos());
}

void TArticleText::mouseDoubleClickEvent(QMouseEvent* event) {
  QTextBrowser::mouseDoubleClickEvent(event);
  // Runs after the base handler has made its own selection; the word under the click is sent only
  // if it begins with a letter or digit, so a double click on punctuation sends nothing.
  QTextCursor c = cursorForPosition(event->position().toPoint());
  c.select(QTextCursor::WordUnderCursor);
  const QString word = c.selectedText().trimmed();
  if (!word.isEmpty() && word.at(0).isLetterOrNumber()) emit wordChosen(word);
}

void TArticleText::mousePressEvent(QMouseEvent* event) {
  // The mouse's back and forward buttons step through the browser's history; true means back.
  if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
    emit historyStep(event->button() == Qt::BackButton);
    event->accept();
    return;
  }
  QTextBrowser::mousePressEvent(event);
}

void TArticleText::keyPressEvent(QKeyEvent* event) {
  // The reading keys scroll the page, as a browser's do; with Shift they extend the
  // selection from the caret.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  // The keypad modifier was taken out above, so the keypad's arrows and Page keys act like the
  // main ones. With any other modifier (Shift+arrow) the default handling extends the selection.
  if (mods == Qt::NoModifier) {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // Each reading key maps to the scroll bar and the action it triggers; other keys fall through
    // to QTextBrowser.
    const QList<std::tuple<int, QScrollBar*, QAbstractSlider::SliderAction>> keys = {
        {Qt::Key_Up, v, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, v, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_Left, h, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Right, h, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, v, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, v, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, v, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, v, QAbstractSlider::SliderToMaximum}};
    for (const auto& [key, bar, action] : keys) {
      if (event->key() != key) continue;
      bar->triggerAction(action);
      event->accept();
      return;
    }
  }
  QTextBrowser::keyPressEvent(event);
}

void TArticleText::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // One zoom step per wheel event, whatever the size of the turn. A zero vertical delta changes
    // nothing, yet the event is still taken, so Ctrl+wheel never scrolls.
    const int dy = event->angleDelta().y();
    if (dy != 0) emit zoomStep(dy > 0 ? 1 : -1);
    event->accept();
    return;
  }
  QTextBrowser::wheelEvent(event);
}

// ---- the browser ----

TNativeBrowser::TNativeBrowser(QWidget* parent) : TBrowser(parent), zoom_(defaultZoom()) {
  // The zoom is taken from defaultZoom when the browser is made; a later setDefaultZoom does not
  // reach this browser.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The stack holds the article view and, once ensureWeb has loaded it, the web pane; show
  // switches between them.
  stack_ = new QStackedLayout;
  column->addLayout(stack_, 1);
  text_ = new TArticleText(this);
  text_->setObjectName("ArticleView");
  stack_->addWidget(text_);
  // Focusing the browser focuses the article view, and CloseFind relies on this to return focus to
  // the text.
  setFocusProxy(text_);

  findBar_ = new QWidget(this);
  findBar_->setObjectName("FindBar");
  auto* row = new QHBoxLayout(findBar_);
  row->setContentsMargins(4, 2, 4, 2);
  findEdit_ = new QLineEdit(findBar_);
  findEdit_->setObjectName("FindEdit");
  findEdit_->setPlaceholderText("Find in article");
  findEdit_->setClearButtonEnabled(true);
  auto* prev = new QToolButton(findBar_);
  prev->setObjectName("FindPreviousButton");
  prev->setArrowType(Qt::UpArrow);
  prev->setToolTip("Previous match (Shift+F3)");
  auto* next = new QToolButton(findBar_);
  next->setObjectName("FindNextButton");
  next->setArrowType(Qt::DownArrow);
  next->setToolTip("Next match (F3)");
  findState_ = new QLabel(findBar_);
  findState_->setObjectName("FindState");
  row->addWidget(findEdit_, 1);
  row->addWidget(prev);
  row->addWidget(next);
  row->addWidget(findState_);
  findBar_->hide();
  column->addWidget(findBar_);

  connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // Checked in this order: a cross-reference, a sound, a web address, a fragment on this page.
    // Sound comes before web, so a sound link is played and not handed to the desktop.
    if (url.scheme() == QLatin1String(kRefScheme)) {
      emit referenceClicked(referenceKey(url));
    } else if (isSoundLink(url)) {
      PlaySound(url);
    } else if (isWebAddress(url)) {
      openExternal(url);
    } else if (url.hasFragment() && (url.path().isEmpty() || url.isRelative())) {
      text_->scrollToAnchor(url.fragment());
    }
    // Any other target (a local file, a frame) is not followed.
  });
  connect(text_, &TArticleText::wordChosen, this, &TBrowser::wordChosen);
  connect(text_, &TArticleText::zoomStep, this, &TNativeBrowser::zoomStep);
  connect(text_, &TArticleText::historyStep, this, [this](bool back) {
    if (back) {
      GoBack();
    } else {
      GoForward();
    }
  });
  connect(findEdit_, &QLineEdit::textChanged, this, [this](const QString& t) {
    Highlight(t);
    // The caret is moved back to the start of the current match, so that typing one more letter
    // finds the same place again if it still matches, instead of the next one.
    QTextCursor c = text_->textCursor();
    c.setPosition(c.selectionStart());
    text_->setTextCursor(c);
    FindNext(false);
  });
  connect(findEdit_, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
  connect(next, &QToolButton::clicked, this, [this] { FindNext(false); });
  connect(prev, &QToolButton::clicked, this, [this] { FindNext(true); });

  // Each shortcut works only while focus is in this browser, so two browsers in one window do not
  // take each other's keys.
  auto key = [this](QKeySequence keys, auto slot) {
    auto* s = new QShortcut(keys, this, slot);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    return s;
  };
  key(QKeySequence::Find, [this] { ShowFind(); });
  key(QKeySequence(Qt::Key_F3), [this] { FindNext(false); });
  key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindNext(true); });
  key(QKeySequence::ZoomIn, [this] { zoomStep(1); });
  // Ctrl+= as a second zoom-in key, for keyboards where the plus sign needs Shift.
  key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomStep(1); });
  key(QKeySequence::ZoomOut, [this] { zoomStep(-1); });
  // zoomStep(0) returns to 100 percent.
  key(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { zoomStep(0); });
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
      [this] { QApplication::clipboard()->setText(text_->document()->toPlainText()); });
  // Esc closes the find bar only while it is shown; otherwise it is the window's.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), findBar_, [this] { CloseFind(); });
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  // Sets the view's font at the initial zoom before the first article is laid out.
  applyZoom();
}

TNativeBrowser::~TNativeBrowser() = default;

const TNativeBrowser::TEntry* TNativeBrowser::current() const {
  // Null before the first navigation and whenever index_ is outside the history.
  return index_ >= 0 && index_ < int(history_.size()) ? &history_[size_t(index_)] : nullptr;
}

bool TNativeBrowser::showingWeb() const {
  const TEntry* e = current();
  // A web entry counts as shown on the web only once the pane exists; without the pane it is shown
  // as an error article.
  return e && e->Web && web_;
}

void TNativeBrowser::keepScroll() {
  // Remembers the article's scroll position before it is left, so that back and forward restore
  // it; web entries keep no position.
  if (index_ >= 0 && index_ < int(history_.size()) && !history_[size_t(index_)].Web)
    history_[size_t(index_)].Scroll = text_->verticalScrollBar()->value();
}

void TNativeBrowser::Navigate(const QString& target) {
  TEntry entry;
  const QUrl asked(target);
  if (target.startsWith('/')) {
    entry.Target = QFileInfo(target).absoluteFilePath();
  } else if (asked.isLocalFile()) {
    entry.Target = asked.toLocalFile();
  } else if (asked.scheme() == QLatin1String("data")) {
    entry.Target = target;
  } else {
    entry.Target = QUrl::fromUserInput(target).toString();
    entry.Web = true;
  }
  // With the web engine chosen for articles, local files go to the web pane as well; data:
  // addresses stay in the article view.
  if (!entry.Web && articleEngine() == TArticleEngine::Web && entry.Target.startsWith('/'))
    entry.Web = true;
  // The entry takes the folders and resource files allowed now, so going back later restores what
  // this page may read.
  entry.Folders = text_->Folders;
  entry.Resources = text_->Resources;
  keepScroll();
  // Drops the forward history: at index 1 of 4 entries, resize to 2 and push, leaving 3 entries
  // with index_ 2.
  history_.resize(size_t(index_ + 1));
  history_.push_back(entry);
  index_ = int(history_.size()) - 1;
  show(index_);
}

void TNativeBrowser::GoBack() {
  if (!CanGoBack()) return;
  keepScroll();
  show(--index_);
}

void TNativeBrowser::GoForward() {
  if (!CanGoForward()) return;
  keepScroll();
  show(++index_);
}

// index_ 0 is the first entry, so there is no going back from it.
bool TNativeBrowser::CanGoBack() const { return index_ > 0; }

bool TNativeBrowser::CanGoForward() const { return index_ + 1 < int(history_.size()); }

void TNativeBrowser::Stop() {
  // Only the web pane has anything to stop; an article is already laid out.
  if (showingWeb()) web_->Stop();
  webAsked_ = false;
  loading_ = false;
}

TBrowser::TReadyState TNativeBrowser::ReadyState() const {
  return loading_ ? TReadyState::Loading : TReadyState::Complete;
}

QString TNativeBrowser::Location() const {
  const TEntry* e = current();
  if (!e) return {};
  if (e->Target.startsWith('/')) return QUrl::fromLocalFile(e->Target).toString();
  return e->Target;
}

QString TNativeBrowser::LocationFile() const {
  const TEntry* e = current();
  return e && e->Target.startsWith('/') ? e->Target : QString();
}

void TNativeBrowser::show(int index) {
  // The entry is copied before any signal is emitted, since a handler may navigate and change
  // history_. The generation bump invalidates completions still pending from an earlier show.
  const TEntry entry = history_[size_t(index)];
  ++generation_;
  loading_ = true;
  emit downloadBegin();
  if (entry.Web && ensureWeb()) {
    stack_->setCurrentWidget(web_->Widget());
    // webAsked_ makes the next URL change of the pane count as a redirect of this entry and not as
    // a new place in the history.
    webAsked_ = true;
    web_->Load(entry.Target.startsWith('/') ? QUrl::fromLocalFile(entry.Target)
                                            : QUrl(entry.Target));
    web_->SetZoom(zoom_);
    emit locationChanged(Location());
    return;
  }
  stack_->setCurrentWidget(text_);
  // A page of the history comes back with the files its article may read.
  text_->Folders = entry.Folders;
  text_->Resources = entry.Resources;
  // A web entry without a pane: an error article naming the target, and the load reported as
  // failed.
  if (entry.Web) {
    setArticle(errorPage(say("ArticleNoWebView",
                             "The web view could not be started, so %1 cannot be shown.")
                             .arg(entry.Target)),
               QString());
    emit locationChanged(Location());
    finishArticle(false);
    return;
  }
  showArticle(entry);
}

void TNativeBrowser::showArticle(const TEntry& entry) {
  bool ok = true;
  if (entry.Target.startsWith('/')) {
    QFile f(entry.Target);
    // The whole file is read and decoded; a file that cannot be opened shows its path and the
    // reason, and the load is reported as failed.
    if (f.open(QIODevice::ReadOnly)) {
      setArticle(decodeRecord(f.readAll()), entry.Target);
    } else {
      ok = false;
      setArticle(errorPage(entry.Target + ": " + f.errorString()), QString());
    }
  } else {
    // Any other target of an article entry is a data: address.
    setArticle(decodeDataUrl(entry.Target), QString());
  }
  emit locationChanged(Location());
  finishArticle(ok);
}

void TNativeBrowser::finishArticle(bool ok) {
  const int generation = generation_;
  // The scroll position to restore is taken now, from the entry that is current when the load
  // started.
  const int scroll = current() ? current()->Scroll : 0;
  // Complete once the caller is back in the event loop, as a browser control reports it.
  QTimer::singleShot(0, this, [this, generation, scroll, ok] {
    // A newer show has run meanwhile: this completion belongs to a page already left.
    if (generation != generation_) return;
    // Set after the layout, so the position fits the new document; a new entry restores 0.
    text_->verticalScrollBar()->setValue(scroll);
    loading_ = false;
    emit downloadComplete(ok);
  });
}

void TNativeBrowser::setArticle(const QString& html, const QString& path) {
  // Relative names of the article resolve against the first allowed folder when there is one, else
  // against the article's own folder; an article with no file and no folders has an empty Base.
  const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath() + "/";
  text_->Base = text_->Folders.isEmpty() ? folder : text_->Folders.first();
  QTextDocument* doc = text_->document();
  doc->clear();
  // QTextBrowser's own history is not used; the entries in history_ are the only history.
  text_->clearHistory();
  bool plain = false;
  text_->setHtml(prepareHtml(html, &plain));
  if (plain) layoutPlainText();
  spaceLines();
  adjustColours();
  // A search term still set is marked again in the new document.
  if (!highlight_.isEmpty()) Highlight(highlight_);
}

QString TNativeBrowser::viewStyleSheet(const QString& linkedSheet, bool dark) {
  const QString dir = QFileInfo(linkedSheet).absolutePath() + "/";
  QString sheet = readText(dir + "article.css");
  if (dark) sheet += readText(dir + "article-dark.css");
  return sheet;
}

namespace {

// A plain-text article's body marked line by line (see prepareHtml), each line led by
// kLineMark when lineMarks is set; a null string when text is not one.
QString plainLines(const QString& text, bool lineMarks) {
  // Not plain text when the body holds a block element or has no <br> at all; a null string tells
  // the caller so, and the article is kept as it is.
  static const QRegularExpression blocks(
      "<(p|div|table|ul|ol|dl|pre|h[1-6]|blockquote|hr|center)\\b",
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression lineBreak("<br\\s*/?>",
                                            QRegularExpression::CaseInsensitiveOption);
  if (text.contains(blocks) || !text.contains(lineBreak)) return {};
  QString out;
  out.reserve(text.size() + 64);
  if (lineMarks) out += QChar(kLineMark);
  bool lineStart = true;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text.at(i);
    // Only spaces and tabs before the first other character count as indentation; later ones are
    // text.
    if (lineStart && (c == ' ' || c == '\t')) {
      out += QString(c == '\t' ? kTabColumns : 1, QChar(kIndentMark));
      ++i;
      continue;
    }
    // Line ends in the source are dropped; only <br> ends a line.
    if (c == '\r' || c == '\n') {  // the record's own last line end
      ++i;
      continue;
    }
    // Tags are copied whole, so spaces inside attributes stay as they are; a tag with no closing >
    // runs to the end of the text.
    if (c == '<') {
      const QRegularExpressionMatch m = lineBreak.match(text, i);
      if (m.hasMatch() && m.capturedStart() == i) {
        out += m.captured();
        if (lineMarks) out += QChar(kLineMark);
        i = m.capturedEnd();
        lineStart = true;
        continue;
      }
      const qsizetype close = text.indexOf('>', i);
      const qsizetype stop = close < 0 ? text.size() : close + 1;
      out += text.mid(i, stop - i);
      i = stop;
      continue;
    }
    lineStart = false;
    // Of two spaces in a row the first becomes a no-break space: "a  b" gives "a&nbsp; b", and
    // HTML then keeps both columns.
    if (c == ' ' && i + 1 < text.size() && text.at(i + 1) == ' ') {
      out += QStringLiteral("&nbsp;");
      ++i;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

// Plain-text articles (dictd, tab-separated text) arrive as escaped text with <br>
// line breaks and the source's indentation in spaces, which HTML would collapse. Such
// an article (a body without block elements) gets a mark for every column of
// indentation at the start of each line and keeps runs of spaces inside a line; the
// view then makes each line a paragraph of its own, indented by its marks, with a
// hanging indent where it wraps. A page of several articles (each between
// recordpage::kArticleOpen and kArticleClose) has each article looked at on its own, each a block
// of its own, and the lines of its plain ones led by kLineMark. Scripts never run:
// they are taken out.
QString TNativeBrowser::prepareHtml(const QString& source, bool* plain) {
  // *plain tells setArticle whether layoutPlainText must run.
  if (plain) *plain = false;
  // Lazy up to the closing tag or the end of the text, so an unclosed script takes the rest of the
  // page with it.
  static const QRegularExpression script(
      "<script\\b.*?(</script\\s*>|$)",
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  QString html = source;
  html.remove(script);
  // Only a bare "<body>" is recognised; a page without it is returned with only its scripts taken
  // out.
  qsizetype body = html.indexOf(QLatin1String("<body>"), 0, Qt::CaseInsensitive);
  if (body < 0) return html;
  body += 6;
  // The line end written after <body> is skipped, so that it does not count as the body's first
  // text.
  if (html.mid(body, 2) == QLatin1String("\r\n")) {
    body += 2;
  } else if (html.mid(body, 1) == QLatin1String("\n")) {
    body += 1;
  }
  qsizetype end = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
  // Without a </body> after the body start, the body runs to the end of the page.
  if (end < body) end = html.size();
  const QString text = html.mid(body, end - body);
  const QLatin1String open(recordpage::kArticleOpen), close(recordpage::kArticleClose);
  if (text.contains(open)) {
    QString out;
    bool any = false;
    for (qsizetype at = 0; at < text.size();) {
      const qsizetype start = text.indexOf(open, at);
      if (start < 0) {
        out += text.mid(at);
        break;
      }
      out += text.mid(at, start - at);
      const qsizetype from = start + open.size();
      qsizetype stop = text.indexOf(close, from);
      // An article without its closing mark runs to the end of the body.
      if (stop < 0) stop = text.size();
      const QString article = text.mid(from, stop - from);
      const QString lines = plainLines(article, true);
      any = any || !lines.isNull();
      out += lines.isNull() ? "<div>" + article + "</div>"
                            : "<div class=\"plain\">" + lines + "</div>";
      // Continues after the closing mark; min keeps the position inside the text when the mark was
      // missing.
      at = std::min(text.size(), stop + close.size());
    }
    // The page is plain when at least one of its articles is.
    if (plain) *plain = any;
    return html.left(body) + out + html.mid(end);
  }
  const QString lines = plainLines(text, false);
  if (lines.isNull()) return html;
  if (plain) *plain = true;
  return html.left(body) + "<div class=\"plain\">" + lines + "</div>" + html.mid(end);
}

void TNativeBrowser::layoutPlainText() {
  QTextDocument* doc = text_->document();
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  // On a page of several articles only the lines led by kLineMark are plain text.
  const bool several = !doc->find(QString(QChar(kLineMark))).isNull();
  // Each line a paragraph.
  for (QTextCursor found = doc->find(QString(QChar::LineSeparator)); !found.isNull();
       found = doc->find(QString(QChar::LineSeparator), found)) {
    // The character at the end of the found break is the first one of the next line. On a page of
    // several articles only a break followed by kLineMark is split; breaks of HTML articles stay
    // line breaks inside their paragraph.
    if (several && doc->characterAt(found.position()) != QChar(kLineMark)) continue;
    const QTextCharFormat format = found.charFormat();
    found.insertBlock(found.blockFormat(), format);
  }
  const QFontMetricsF metrics(doc->defaultFont());
  // One column is the width of "n" in the default font. With 8 pixels and two marks, the left
  // margin grows by 2 × 8 + 24 and the first line is indented by −24: it starts at 16 pixels and
  // wrapped lines at 40.
  const double column = metrics.horizontalAdvance(QLatin1Char('n'));
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QString t = b.text();
    // A led line's kLineMark is counted with its indentation marks and removed with them, but is
    // not a column of indentation.
    const bool led = several && t.startsWith(QChar(kLineMark));
    if (several && !led) continue;
    int marks = led ? 1 : 0;
    while (marks < t.size() && t.at(marks) == QChar(kIndentMark)) ++marks;
    QTextCursor c(b);
    if (marks > 0) {
      c.setPosition(b.position() + marks, QTextCursor::KeepAnchor);
      c.removeSelectedText();
    }
    QTextBlockFormat f = b.blockFormat();
    const double hang = kHangColumns * column;
    f.setLeftMargin(f.leftMargin() + (marks - (led ? 1 : 0)) * column + hang);
    f.setTextIndent(-hang);
    // Lines made into paragraphs must not get paragraph spacing between them.
    f.setTopMargin(0);
    f.setBottomMargin(0);
    c.setBlockFormat(f);
  }
  cursor.endEditBlock();
}

// A little air between lines, as the peers' article views have (QTextDocument's CSS
// has no line-height).
void TNativeBrowser::spaceLines() {
  QTextDocument* doc = text_->document();
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  QTextBlockFormat spacing;
  spacing.setLineHeight(kLineHeight, QTextBlockFormat::ProportionalHeight);
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QTextCursor c(b);
    // Merged, so every other property of the block, such as the indentation set above, is kept.
    c.mergeBlockFormat(spacing);
  }
  cursor.endEditBlock();
}

QColor TNativeBrowser::readableOn(const QColor& colour, const QColor& background) {
  // An invalid colour, or one with a contrast ratio of at least 3, is kept. Otherwise its
  // lightness is inverted: a dark blue on a black page becomes a light blue.
  if (!colour.isValid() || contrast(colour, background) >= 3.0) return colour;
  const QColor hsl = colour.toHsl();
  QColor turned = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 1.0 - hsl.lightnessF());
  // Greys and near-greys that stay poor move further, to the page's text side.
  for (int i = 0; i < 8 && contrast(turned, background) < 3.0; ++i) {
    // Then up to 8 steps of 25 percent, lighter on a dark background and darker on a light one.
    turned = luminance(background) < 0.5 ? turned.lighter(125) : turned.darker(125);
  }
  return turned;
}

void TNativeBrowser::adjustColours() {
  const QColor page = text_->palette().color(QPalette::Base);
  QTextDocument* doc = text_->document();
  QTextCursor cursor(doc);
  bool editing = false;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      QTextCharFormat f = frag.charFormat();
      // The fragment's own background where it has one, else the page's base colour.
      const QColor background =
          f.background().style() != Qt::NoBrush ? f.background().color() : page;
      QTextCharFormat change;
      // Only colours the article sets are adjusted; text without a colour follows the palette.
      if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor fg = f.foreground().color();
        const QColor turned = readableOn(fg, background);
        if (turned != fg) change.setForeground(turned);
      }
      if (change.isEmpty()) continue;
      // The edit block is opened at the first change only, so an article that needs no change is
      // not edited at all.
      if (!editing) {
        cursor.beginEditBlock();
        editing = true;
      }
      QTextCursor c(doc);
      c.setPosition(frag.position());
      c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
      c.mergeCharFormat(change);
    }
  }
  if (editing) cursor.endEditBlock();
}

void TNativeBrowser::Highlight(const QString& text) {
  // Kept so that setArticle can mark the same text in the next article.
  highlight_ = text;
  if (showingWeb()) {
    web_->Highlight(text);
    return;
  }
  QList<QTextEdit::ExtraSelection> marks;
  if (!text.isEmpty()) {
    QTextCharFormat format;
    const bool dark = isDark(palette());
    format.setBackground(dark ? QColor(0x7a, 0x63, 0x00) : QColor(0xff, 0xe5, 0x6b));
    format.setForeground(dark ? QColor(Qt::white) : QColor(Qt::black));
    QTextDocument* doc = text_->document();
    // QTextDocument::find without flags ignores letter case. The marks are extra selections and
    // leave the document unchanged; at most 5000 are made.
    for (QTextCursor c = doc->find(text); !c.isNull(); c = doc->find(text, c)) {
      marks.append({c, format});
      if (marks.size() >= 5000) break;
    }
  }
  text_->setExtraSelections(marks);
}

void TNativeBrowser::ReadPage(std::function<void(const TPageText&)> done) {
  if (showingWeb()) {
    web_->ReadPage(std::move(done));
    return;
  }
  TPageText page;
  const QTextDocument* doc = text_->document();
  page.Title = doc->metaInformation(QTextDocument::DocumentTitle);
  page.Text = doc->toPlainText();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QString last;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QString href = it.fragment().charFormat().anchorHref();
      // A link broken into several fragments (part of it bold) is listed once: a fragment with the
      // same href as the one before is skipped. The comparison starts afresh in each block.
      if (!href.isEmpty() && href != last) page.Links << href;
      last = href;
    }
  }
  done(page);
}

bool TNativeBrowser::PlaySound(const QUrl& url) {
  // False for an address that is no sound link or whose bytes cannot be read; otherwise the
  // player's answer.
  if (!isSoundLink(url)) return false;
  QByteArray bytes;
  QString name;
  if (!text_->readNamed(url, &bytes, &name)) return false;
  return TSoundPlayer::instance().Play(bytes, name);
}

void TNativeBrowser::AllowDictionaries(const QStringList& indexFiles) {
  // AllowFolders clears the resource files first, so the new list replaces the old. Files follow
  // in the order of indexFiles, which is the order readNamed searches them; dictionaries without a
  // resource file are skipped.
  AllowFolders(foldersOf(indexFiles));
  for (const QString& f : indexFiles) {
    if (auto r = openResources(f)) text_->Resources.push_back(std::move(r));
  }
}

void TNativeBrowser::AllowFolders(const QStringList& folders) {
  text_->Folders.clear();
  text_->Resources.clear();
  for (const QString& f : folders) {
    // Folders that do not exist are dropped; the others are stored canonical with a trailing "/",
    // as allowed requires.
    const QString canonical = QFileInfo(f).canonicalFilePath();
    if (!canonical.isEmpty()) text_->Folders << canonical + "/";
  }
  text_->Base = text_->Folders.isEmpty() ? QString() : text_->Folders.first();
}

void TNativeBrowser::ScrollToAnchor(const QString& name) {
  if (showingWeb()) return;
  // An empty name means the top of the article.
  if (name.isEmpty()) {
    text_->verticalScrollBar()->setValue(0);
  } else {
    text_->scrollToAnchor(name);
  }
}

void TNativeBrowser::SetZoom(int percent) {
  // 500 becomes 300 and 10 becomes 30; zoomChanged is emitted only when the value really changes.
  const int z = std::clamp(percent, 30, 300);
  if (z == zoom_) return;
  zoom_ = z;
  applyZoom();
  emit zoomChanged(zoom_);
}

void TNativeBrowser::zoomStep(int step) {
  // The next step above or below the current zoom: at 95, up gives 100 and down gives 90. At 300,
  // up gives 300 again and SetZoom changes nothing. Step 0 returns to 100.
  static const int steps[] = {30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
  int z = 100;
  if (step > 0) {
    z = 300;
    for (int s : steps) {
      if (s > zoom_) {
        z = s;
        break;
      }
    }
  } else if (step < 0) {
    z = 30;
    for (int s : steps) {
      if (s < zoom_) z = s;
    }
  }
  SetZoom(z);
}

void TNativeBrowser::applyZoom() {
  QFont f = QApplication::font(text_);
  if (f.pointSizeF() > 0) {
    // Point-sized fonts get the minimum of 10.5 points before zooming; pixel-sized fonts are only
    // scaled, and never below 1 pixel.
    f.setPointSizeF(std::max(f.pointSizeF(), kSmallestPoints) * zoom_ / 100.0);
  } else {
    f.setPixelSize(std::max(1, f.pixelSize() * zoom_ / 100));
  }
  text_->document()->setDefaultFont(f);
  if (web_) web_->SetZoom(zoom_);
  // The indentation of plain-text articles is measured in the font: lay out again.
  const TEntry* e = current();
  // Only a finished article is laid out again; one still loading gets the font when its own layout
  // runs.
  if (e && !e->Web && !loading_) {
    QScrollBar* bar = text_->verticalScrollBar();
    // The position is kept as a fraction: at 300 of a maximum of 600 it is 0.5, and the new layout
    // is scrolled to half of its own maximum.
    const double at = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
    const TEntry entry = *e;
    if (entry.Target.startsWith('/')) {
      QFile file(entry.Target);
      if (file.open(QIODevice::ReadOnly)) setArticle(decodeRecord(file.readAll()), entry.Target);
    } else {
      setArticle(decodeDataUrl(entry.Target), QString());
    }
    bar->setValue(int(at * bar->maximum()));
  }
}

void TNativeBrowser::warmUp() {
  // An article of a few kinds of text laid out once, in the view's font, off screen.
  QTextDocument doc;
  // The same font rules as applyZoom at 100 percent, so the warmed-up layout matches what the
  // first article uses.
  QFont f = QApplication::font();
  if (f.pointSizeF() > 0) f.setPointSizeF(std::max(f.pointSizeF(), kSmallestPoints));
  doc.setDefaultFont(f);
  doc.setHtml(prepareHtml(QStringLiteral(
      "<html><head><title>a</title></head><body>\n<b>a</b> <i>b</i> <a href=\"x\">c</a> "
      "\u0436<br>  d</body></html>")));
  doc.setTextWidth(300);
  // Asking for the size forces the layout, and drawing into a small image forces painting, without
  // any window shown.
  doc.documentLayout()->documentSize();
  QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  doc.drawContents(&painter);
}

void TNativeBrowser::changeEvent(QEvent* event) {
  TBrowser::changeEvent(event);
  // A new palette can change the dark choice and the colour adjustments, and a new font the
  // plain-text indentation; applyZoom rebuilds both.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) applyZoom();
}

void TNativeBrowser::ShowFind() {
  findBar_->show();
  findEdit_->setFocus();
  findEdit_->selectAll();
}

void TNativeBrowser::FindNext(bool backward) {
  const QString t = findEdit_->text();
  if (t.isEmpty()) {
    findState_->clear();
    return;
  }
  if (showingWeb()) {
    web_->Find(t, backward, [this](bool found) {
      findState_->setText(found ? QString() : say("ArticleNotFound", "Not found"));
    });
    return;
  }
  QTextDocument::FindFlags flags;
  if (backward) flags |= QTextDocument::FindBackward;
  bool found = text_->find(t, flags);
  // Not found from the caret onwards: the search starts once more from the start (or from the end,
  // searching backwards), so it wraps around once.
  if (!found) {  // round the end
    QTextCursor c = text_->textCursor();
    c.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    text_->setTextCursor(c);
    found = text_->find(t, flags);
  }
  findState_->setText(found ? QString() : say("ArticleNotFound", "Not found"));
}

void TNativeBrowser::CloseFind() {
  findBar_->hide();
  // Clearing the highlight also clears the stored term, so the next article is not marked.
  Highlight(QString());
  findState_->clear();
  setFocus();
}

bool TNativeBrowser::ensureWeb() {
  // The pane is made once per browser; when it cannot be made, show falls back to the error
  // article each time.
  if (web_) return true;
  TWebPaneFactory factory = webPaneFactory();
  if (!factory) return false;
  // The pane receives the record code page when it is made; a later setRecordCodePage does not
  // reach it.
  web_.reset(factory(this, recordCodePage().constData()));
  if (!web_) return false;
  stack_->addWidget(web_->Widget());
  web_->Started = [this] {
    // Events of the pane are ignored while an article is shown, so a web page still loading in the
    // background cannot change loading_ or emit signals.
    if (!showingWeb()) return;
    loading_ = true;
    emit downloadBegin();
  };
  web_->Finished = [this](bool ok) {
    if (!showingWeb()) return;
    webAsked_ = false;
    loading_ = false;
    emit downloadComplete(ok);
  };
  web_->UrlChanged = [this](const QUrl& url) { webUrlChanged(url); };
  web_->Reference = [this](const QUrl& url) { emit referenceClicked(referenceKey(url)); };
  web_->External = [](const QUrl& url) { openExternal(url); };
  return true;
}

void TNativeBrowser::webUrlChanged(const QUrl& url) {
  // While webAsked_ is set, a new URL is a redirect of the page asked for; after Finished it is a
  // link followed on the page. A URL equal to the current target changes nothing.
  if (!showingWeb() || url.isEmpty()) return;
  const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
  TEntry& e = history_[size_t(index_)];
  if (target == e.Target) return;
  if (webAsked_) {
    e.Target = target;  // a redirect of the page asked for
  } else {
    // A link followed on a web page: a new place in the history.
    history_.resize(size_t(index_ + 1));
    // A new web entry with scroll 0 and no folders, after the forward history is dropped.
    history_.push_back({target, true, 0, {}});
    index_ = int(history_.size()) - 1;
  }
  emit locationChanged(Location());
}
