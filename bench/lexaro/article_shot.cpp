// One article as a card shows it, captured from the screen: the key's first record of a
// dictionary written as the card's record file and shown by TBrowser, with the
// article engine of ours or the web engine, on a light or a dark desktop.
// Usage: article_shot DICT.idx KEY OUT.png [--web] [--dark] [--size WxH]
// Run under an X server (articles.sh starts one); Reader and Keyscan are loaded from
// the program's directory given by LEXARO_BIN_DIR.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "client/openeddicts.h"
#include "client/recordpage.h"
#include "client/ui/application.h"
#include "client/ui/browser.h"

namespace {

QPalette darkPalette() {
  QPalette p;
  const QColor window(0x24, 0x26, 0x2a), base(0x1c, 0x1e, 0x21), text(0xe3, 0xe5, 0xe8);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, QColor(0x3d, 0x6f, 0xb4));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0x7c, 0xb7, 0xff));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr,
                 "usage: article_shot DICT.idx KEY OUT.png [--web] [--dark] [--size WxH]\n");
    return 2;
  }
  const bool web = args.contains("--web");
  if (args.contains("--dark")) QApplication::setPalette(darkPalette());
  QSize size(460, 420);
  if (const int i = args.indexOf("--size"); i > 0 && i + 1 < args.size()) {
    const QStringList wh = args[i + 1].split('x');
    if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
  }
  const QString binDir = QString::fromUtf8(LEXARO_BIN_DIR) + "/";
  TOpenedDicts dicts;
  if (dicts.Open("Reader.dll", "Keyscan.dll") != 1 ||
      dicts.OpenDict(QFile::encodeName(args[1]).constData(), 1) <= 0) {
    std::fprintf(stderr, "article_shot: cannot open %s\n", qPrintable(args[1]));
    return 1;
  }
  TResult* result = dicts.Read(args[2].toUtf8().constData());
  if (!result || !result->First() || !result->First()->First()) {
    std::fprintf(stderr, "article_shot: no %s in %s\n", qPrintable(args[2]), qPrintable(args[1]));
    return 1;
  }
  const IndexRecord* r = result->First()->First();
  std::string text(r->text, size_t(r->length));
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\n') text[i] = ' ';  // as the card folds them
  }
  platform::THeldTempFile file =
      recordpage::write(QDir::tempPath().toStdString() + "/", r->key, text, binDir.toStdString(),
                        recordpage::TLineEnds::lf);
  dicts.FreeResult(result);
  if (file.Path.empty()) return 1;

  TBrowser::setArticleEngine(web ? TBrowser::TArticleEngine::Web
                                 : TBrowser::TArticleEngine::Native);
  TBrowser* browser = TBrowser::create();
  browser->setWindowTitle(args[2]);
  browser->resize(size);
  browser->move(0, 0);
  browser->AllowDictionaries({QFileInfo(args[1]).absoluteFilePath()});
  browser->show();
  QEventLoop loaded;
  QObject::connect(browser, &TBrowser::downloadComplete, &loaded, &QEventLoop::quit);
  QTimer::singleShot(20000, &loaded, &QEventLoop::quit);
  browser->Navigate(QString::fromStdString(file.Path));
  loaded.exec();
  QEventLoop settle;
  QTimer::singleShot(web ? 1500 : 300, &settle, &QEventLoop::quit);
  settle.exec();
  const QPixmap shot = browser->screen()->grabWindow(browser->winId());
  const bool ok = shot.save(args[3]);
  platform::releaseHeldTempFile(file, true);
  delete browser;
  return ok ? 0 : 1;
}
