// The About box: its controls, closing, the report and the mail link.
#include "client/ui/aboutform.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "client/ui/tests/uitests.h"
#include "client/ui/wader.h"

namespace {

// Logs the missing name before returning null, so a failing check shows which label is absent.
QLabel* labelOf(QWidget& w, const char* name) {
  auto* l = w.findChild<QLabel*>(QLatin1String(name));
  if (!l) qWarning("no label %s", name);
  return l;
}

}  // namespace

void AboutFormTest::controlsAndTexts() {
  TAboutForm form;
  QCOMPARE(form.windowTitle(), QString("About..."));
  QCOMPARE(form.size(), QSize(300, 205));
  QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
  QVERIFY(form.findChild<QWidget*>("BackPanel"));
  QVERIFY(form.findChild<TWader*>("BackWader"));
  // LogoLabel starts empty; ShowWithCaption fills it.
  const std::pair<const char*, QString> texts[] = {
      {"MossfoxLabel", "Mossfox"},
      {"DictionarySystemLabel", "Dictionary System"},
      {"VersionLabel", "Second beta, version 0.6.1"},
      {"LogoLabel", ""},
      {"MailLabel", aboutMailAddress()},
      {"MakerLabel", aboutMakerLine()},
  };
  for (const auto& [name, text] : texts) {
    QLabel* l = labelOf(form, name);
    QVERIFY(l);
    QCOMPARE(l->text(), text);
  }
  QVERIFY(labelOf(form, "LogoImage"));
  QCOMPARE(labelOf(form, "MailLabel")->toolTip(), QString("Mail to author"));
  QCOMPARE(labelOf(form, "MailLabel")->cursor().shape(), Qt::PointingHandCursor);
  QVERIFY(labelOf(form, "MailLabel")->font().underline());
  QCOMPARE(form.findChild<QPushButton*>("InfoButton")->text(), QString("Info"));
  QCOMPARE(form.findChild<QPushButton*>("OkButton")->text(), QString("OK"));
  // Info sits at the left and OK at the right.
  QVERIFY(form.findChild<QPushButton*>("InfoButton")->x() <
          form.findChild<QPushButton*>("OkButton")->x());

  // Shown first so that showEvent has fitted the labels before the widths are measured below.
  form.ShowWithCaption("Shell");
  QVERIFY(form.isVisible());
  QVERIFY(!form.isModal());
  QCOMPARE(labelOf(form, "LogoLabel")->text(), QString("Shell"));
  // Every label fits its text.
  for (QLabel* l : form.findChildren<QLabel*>())
    if (l->isVisible())
      QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
  // Setting LEXARO_SCREENSHOTS to a folder saves about.png there.
  if (qEnvironmentVariableIsSet("LEXARO_SCREENSHOTS"))
    form.grab().save(qEnvironmentVariable("LEXARO_SCREENSHOTS") + "/about.png");
}

void AboutFormTest::closesByOkAndByClick() {
  TAboutForm form;
  form.ShowWithCaption("Glancer");
  QTest::mouseClick(form.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  QVERIFY(!form.isVisible());
  form.ShowWithCaption("Glancer");
  // A click on the box itself, and one on a label over it.
  QTest::mouseClick(labelOf(form, "VersionLabel"), Qt::LeftButton);
  QVERIFY(!form.isVisible());
  form.ShowWithCaption("Glancer");
  // (150, 120) falls between LogoLabel, which ends at y 112, and MakerLabel, which starts at 136,
  // so the release lands on the panel itself.
  QTest::mouseClick(form.findChild<QWidget*>("BackPanel"), Qt::LeftButton, {}, QPoint(150, 120));
  QVERIFY(!form.isVisible());
}

void AboutFormTest::infoAndMail() {
  QTemporaryDir temp;
  // The report path follows TMPDIR, as opened[0] expects. The old value, or its absence, is
  // restored before any check, so a failing QCOMPARE cannot leave it changed.
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  TAboutForm form;
  QList<QUrl> opened;
  // Captured so nothing reaches the desktop; the list keeps the order, report first and mail
  // second.
  form.openUrl = [&](const QUrl& url) { opened << url; };
  form.ShowWithCaption("Shell");
  QTest::mouseClick(form.findChild<QPushButton*>("InfoButton"), Qt::LeftButton);
  QTest::mouseClick(labelOf(form, "MailLabel"), Qt::LeftButton);
  if (oldTmp.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", oldTmp);

  QCOMPARE(opened.size(), 2);
  QCOMPARE(opened[0], QUrl::fromLocalFile(temp.filePath("info.txt")));
  QFile report(temp.filePath("info.txt"));
  QVERIFY(report.open(QIODevice::ReadOnly));
  // The report starts with its title line and a blank line, both ending in CRLF.
  QVERIFY(report.readAll().startsWith("Mossfox Dictionary System information file.\r\n\r\n"));
  QCOMPARE(opened[1].scheme(), QString("mailto"));
  QCOMPARE(opened[1].path(), aboutMailAddress());
  QCOMPARE(QUrlQuery(opened[1]).queryItemValue("subject"), QString("Dictionary"));
  QVERIFY(form.isVisible());  // neither closes the box
}

void AboutFormTest::infoRefusesWhatIsNotOurs() {
  QTemporaryDir temp;
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  TAboutForm form;
  QList<QUrl> opened;
  QStringList warnings;
  form.openUrl = [&](const QUrl& url) { opened << url; };
  // Replaced so no warning box blocks the test.
  form.warn = [&](const QString& text) { warnings << text; };
  const QString report = temp.filePath("info.txt");

  // A link planted under the report's name: the file it names stays as it was.
  const QString victim = temp.filePath("victim.txt");
  {
    QFile f(victim);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("mine");
  }
  QVERIFY(QFile::link(victim, report));
  // Refused with ELOOP: empty answer, one warning, and victim.txt still holds "mine".
  QCOMPARE(form.showInfo(), QString());
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings[0].contains("symbolic link"), qPrintable(warnings[0]));
  QFile v(victim);
  QVERIFY(v.open(QIODevice::ReadOnly));
  QCOMPARE(v.readAll(), QByteArray("mine"));
  // A link to nowhere is not followed to make a file either.
  QVERIFY(QFile::remove(report));
  // A dangling link; O_CREAT would otherwise make made.txt through it.
  QVERIFY(QFile::link(temp.filePath("made.txt"), report));
  QCOMPARE(form.showInfo(), QString());
  QVERIFY(!QFile::exists(temp.filePath("made.txt")));
  // A folder in the way.
  QVERIFY(QFile::remove(report));
  // Opening a directory for writing fails with EISDIR, giving the third warning. None of the three
  // refusals opened anything.
  QVERIFY(QDir(temp.path()).mkdir("info.txt"));
  QCOMPARE(form.showInfo(), QString());
  QCOMPARE(warnings.size(), 3);
  QVERIFY(opened.isEmpty());

  // The user's own file is replaced.
  QVERIFY(QDir(temp.path()).rmdir("info.txt"));
  {
    QFile f(report);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 100000 bytes, more than the report, so the old bytes would show through if the file were not
    // emptied first.
    f.write(QByteArray(100000, 'x'));
  }
  QCOMPARE(form.showInfo(), report);
  if (oldTmp.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", oldTmp);
  QFile r(report);
  QVERIFY(r.open(QIODevice::ReadOnly));
  const QByteArray text = r.readAll();
  QVERIFY(text.startsWith("Mossfox Dictionary System information file.\r\n"));
  // Fifty x's in a row can only come from the old content.
  QVERIFY(!text.contains(QByteArray(50, 'x')));
  QCOMPARE(opened.size(), 1);
  // Replacing the user's own file adds no warning.
  QCOMPARE(warnings.size(), 3);
}

void AboutFormTest::waderGradient() {
  TWader wader;
  QCOMPARE(TWader::fromColorValue(2110484), QColor(0x14, 0x34, 0x20));
  wader.setColors(QColor(0, 0, 0), QColor(200, 100, 40));
  wader.setMiddle(75);
  QCOMPARE(wader.colorAt(0), QColor(0, 0, 0));
  QCOMPARE(wader.colorAt(1), QColor(200, 100, 40));
  // With middle 75, position 0.75 gives the colour half-way between the ends, (100, 50, 20).
  QCOMPARE(wader.colorAt(0.75), QColor(100, 50, 20));
  wader.setSteps(4);
  wader.resize(10, 40);
  const QImage image = wader.grab().toImage();
  // Four bands of ten rows each, the last one the end colour.
  QCOMPARE(image.pixelColor(5, 0), image.pixelColor(5, 9));
  QVERIFY(image.pixelColor(5, 9) != image.pixelColor(5, 10));
  QCOMPARE(image.pixelColor(5, 39), QColor(200, 100, 40));
}
