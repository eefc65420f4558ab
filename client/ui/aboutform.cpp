/*
 * Builds and runs the About dialog. The constructor lays out a frameless, fixed-size box: a raised
 * panel, a gradient over it, and labels and buttons on top. arrangeControls re-fits the two title
 * labels and centres the mail label on every show. Left-button releases on the panel or the mail
 * label reach eventFilter, which closes the box or opens a mail link. Info writes the report
 * through writeReport and opens it only when the file was not refused. Files and addresses are
 * opened through openUrl, and refusals go to warn when it is set.
 */
#include "client/ui/aboutform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrlQuery>
#include <cerrno>

#include "client/sysinfo.h"
#include "client/ui/messages.h"
#include "client/ui/wader.h"
#include "platform/files.h"

#ifndef LEXARO_MAKER_LINE
// A build-supplied definition takes precedence over this fallback.
#define LEXARO_MAKER_LINE "The Lexaro developers"
#endif
#ifndef LEXARO_CONTACT_MAIL
#define LEXARO_CONTACT_MAIL "lexaro@example.org"
#endif

QString aboutMakerLine() { return QStringLiteral(LEXARO_MAKER_LINE); }
QString aboutMailAddress() { return QStringLiteral(LEXARO_CONTACT_MAIL); }

namespace {

// Verdana is asked for by name with a sans-serif hint, so Qt picks a sans font when Verdana is
// absent. The size is set in pixels.
QFont verdana(int pixels, bool bold) {
  QFont f(QStringLiteral("Verdana"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align, const QRect& geometry) {
  // The parent owns the label and deletes it. The colour is set through the palette's WindowText
  // role.
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setFont(font);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, color);
  l->setPalette(p);
  l->setAlignment(align);
  l->setGeometry(geometry);
  return l;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About..."));
  setFixedSize(300, 205);

  BackPanel = new QFrame(this);
  BackPanel->setObjectName(QStringLiteral("BackPanel"));
  BackPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  BackPanel->setLineWidth(1);
  // The panel covers the whole dialog. Labels ignore clicks, so a release over one propagates to
  // the panel and reaches the filter too.
  BackPanel->setGeometry(rect());
  BackPanel->installEventFilter(this);

  BackWader = new TWader(BackPanel);
  BackWader->setObjectName(QStringLiteral("BackWader"));
  BackWader->setColors(TWader::fromColorValue(16053492), TWader::fromColorValue(2110484));
  BackWader->setSteps(213);
  BackWader->setMiddle(75);
  // contentsRect keeps the 1-pixel raised frame visible around the gradient.
  BackWader->setGeometry(BackPanel->contentsRect());
  // Clicks reach the panel below, which closes the box.
  BackWader->setAttribute(Qt::WA_TransparentForMouseEvents);

  const int w = width();
  // The title labels get their real geometry in arrangeControls, which also replaces
  // DictionarySystemLabel's rectangle set here.
  MossfoxLabel = label(BackPanel, "MossfoxLabel", QStringLiteral("Mossfox"), verdana(17, true),
                       TWader::fromColorValue(1333504), Qt::AlignRight | Qt::AlignVCenter, QRect());
  DictionarySystemLabel =
      label(BackPanel, "DictionarySystemLabel", QStringLiteral("Dictionary System"),
            verdana(17, true), TWader::fromColorValue(3223857), Qt::AlignLeft | Qt::AlignVCenter,
            QRect(w / 2 - 2 + 6, 14, w / 2 - 10, 22));
  VersionLabel = label(BackPanel, "VersionLabel", QStringLiteral("Second beta, version 0.6.1"),
                       verdana(13, false), Qt::black, Qt::AlignCenter, QRect(4, 40, w - 8, 18));
  LogoLabel = label(BackPanel, "LogoLabel", QString(), verdana(16, true), Qt::white,
                    Qt::AlignCenter, QRect(4, 88, w - 8, 24));
  LogoImage = new QLabel(BackPanel);
  LogoImage->setObjectName(QStringLiteral("LogoImage"));
  LogoImage->hide();
  MakerLabel = label(BackPanel, "MakerLabel", aboutMakerLine(), verdana(11, false), Qt::white,
                     Qt::AlignCenter, QRect(4, 136, w - 8, 16));
  MailLabel = label(BackPanel, "MailLabel", aboutMailAddress(), verdana(11, false),
                    QColor(220, 236, 255), Qt::AlignCenter, QRect(4, 153, w - 8, 16));
  QFont mailFont = MailLabel->font();
  mailFont.setUnderline(true);
  MailLabel->setFont(mailFont);
  MailLabel->setCursor(Qt::PointingHandCursor);
  MailLabel->setToolTip(QStringLiteral("Mail to author"));
  MailLabel->installEventFilter(this);

  const QString buttonStyle = QStringLiteral(
      "QPushButton { color: white; background: transparent; border: 1px solid transparent;"
      " padding: 2px 10px; }"
      "QPushButton:hover { border-color: rgba(255,255,255,150); }"
      "QPushButton:pressed { background: rgba(255,255,255,40); }");
  InfoButton = new QPushButton(QStringLiteral("Info"), BackPanel);
  InfoButton->setObjectName(QStringLiteral("InfoButton"));
  OkButton = new QPushButton(QStringLiteral("OK"), BackPanel);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  for (QPushButton* b : {InfoButton, OkButton}) {
    b->setFlat(true);
    b->setStyleSheet(buttonStyle);
    b->setFont(verdana(12, false));
    b->setCursor(Qt::PointingHandCursor);
  }
  // With height 205 the buttons' tops are at 175 and they are 24 tall, leaving 6 px below. OK at x
  // 300-66 = 234 mirrors Info at 6.
  InfoButton->setGeometry(6, height() - 30, 60, 24);
  OkButton->setGeometry(w - 66, height() - 30, 60, 24);
  OkButton->setDefault(true);
  connect(InfoButton, &QPushButton::clicked, this, &TAboutForm::showInfo);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::close);
  // Laid out once here so the box has a geometry before its first show; showEvent repeats it.
  arrangeControls();
}

void TAboutForm::arrangeControls() {
  // The two title labels side by side, centred as one line; a translated title too
  // long for the box gets a smaller font rather than being cut.
  const int room = width() - 12, gap = 6;
  // Tries 17 px down to 9 px. Example: if the texts measure 150 and 130 px, room is 300-12 = 288
  // and 150+6+130 = 286 fits, so 17 px stays and left = (300-286)/2 = 7.
  for (int pixels = 17; pixels >= 9; --pixels) {
    const QFont f = verdana(pixels, true);
    MossfoxLabel->setFont(f);
    DictionarySystemLabel->setFont(f);
    const QFontMetrics m(f);
    const int a = m.horizontalAdvance(MossfoxLabel->text());
    const int b = m.horizontalAdvance(DictionarySystemLabel->text());
    // At 9 px the layout is taken even if it overflows, so the labels are always placed.
    if (a + gap + b <= room || pixels == 9) {
      const int left = (width() - (a + gap + b)) / 2;
      // One pixel of extra width and four of extra height keep each text's advance within its
      // label.
      MossfoxLabel->setGeometry(left, 14, a + 1, m.height() + 4);
      DictionarySystemLabel->setGeometry(left + a + gap, 14, b + 1, m.height() + 4);
      break;
    }
  }
  // The label is fitted to the underlined address, then centred horizontally at y 153.
  MailLabel->adjustSize();
  MailLabel->move((width() - MailLabel->width()) / 2, 153);
}

void TAboutForm::showEvent(QShowEvent* event) {
  // Re-run on every show, so texts changed since construction are fitted.
  arrangeControls();
  QDialog::showEvent(event);
}

void TAboutForm::ShowWithCaption(const QString& caption) {
  LogoLabel->setText(caption);
  // With no primary screen the box shows wherever it last was.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centred on the available area (screen minus panels) by subtracting half the 300×205 box.
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  // Brings a box that is already shown to the front instead of leaving it under other windows.
  activateWindow();
}

namespace {

// Writes text as the report at path: the file is created when missing, never opened
// through a symbolic link, and an existing one is taken only when it is a regular file
// of this user (a shared temporary folder may hold a file or link planted there by
// another user); then it is emptied and written. The answer is empty unless the file
// was refused, and then says why; a file that cannot be made or written otherwise goes
// unreported, as before.
QString writeReport(const std::string& path, const std::string& text) {
  // O_NOFOLLOW fails with ELOOP on any symbolic link, a dangling one too, so nothing is created
  // through it. O_NONBLOCK makes a FIFO with no reader fail with ENXIO instead of blocking. There
  // is no O_TRUNC, so the file is emptied only after fstat approves it.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) return localized("InfoIsLink", "it is a symbolic link");
    if (errno == ENXIO || errno == EISDIR)
      return localized("InfoNotRegular", "it is not a regular file");
    return QString();
  }
  struct stat st {};
  QString refusal;
  // Both checks read the open descriptor, not the name. If fstat itself fails, no check is made
  // and the file is written.
  if (::fstat(fd, &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      refusal = localized("InfoNotRegular", "it is not a regular file");
    } else if (st.st_uid != ::geteuid()) {
      refusal = localized("InfoOtherUser", "it belongs to another user");
    }
  }
  // If truncation fails, nothing is written and the answer stays empty.
  if (refusal.isEmpty() && ::ftruncate(fd, 0) == 0) {
    // A partial write resumes at done and EINTR retries. Zero or another error ends the loop,
    // leaving a short file without a report.
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
  }
  ::close(fd);
  return refusal;
}

}  // namespace

QString TAboutForm::showInfo() {
  // The path stays a Qt string for the message and the URL; the file system gets it in the local
  // encoding through encodeName.
  const QString path = QString::fromStdString(client::infoReportPath());
  const QString refusal = writeReport(QFile::encodeName(path).toStdString(),
                                      client::infoReportText(platform::currentDir()));
  if (!refusal.isEmpty()) {
    // Nothing written, and nothing opened: the name leads elsewhere.
    const QString text = localized("InfoNotWritten", "The information file %1 was not written: %2.")
                             .arg(path, refusal);
    if (warn) {
      warn(text);
    } else {
      QMessageBox::warning(this, InfoButton->text(), text);
    }
    return QString();
  }
  // Opened even when it could not be written, as the shell would be asked to.
  if (openUrl) openUrl(QUrl::fromLocalFile(path));
  return path;
}

void TAboutForm::mailToAuthor() {
  // The address becomes the mailto path and the subject a query item, which QUrlQuery encodes.
  QUrl url(QStringLiteral("mailto:") + aboutMailAddress());
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Dictionary"));
  url.setQuery(query);
  if (openUrl) openUrl(url);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release acts. Presses and other buttons go on to QDialog's handling.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == MailLabel) {
      mailToAuthor();
      // Returning true consumes the release so it goes no further.
      return true;
    }
    if (watched == BackPanel) {
      close();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
