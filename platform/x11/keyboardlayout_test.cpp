// Keyboard layouts on a real X server (Xvfb, which starts with the "us" layout; the
// test adds a Russian group with setxkbmap), and what the calls do without one.
#include "platform/x11/keyboardlayout.h"

#include <QProcess>
#include <QtTest>

namespace {

using Names = std::vector<std::string>;

class KeyboardLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void symbolsNames_data() {
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QStringList>("layouts");
    QTest::newRow("one") << "pc+us+inet(evdev)" << QStringList{"us"};
    QTest::newRow("two with group")
        << "pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)" << QStringList{"us", "ru"};
    QTest::newRow("variants") << "pc+de(nodeadkeys)+ru(phonetic):2+inet(evdev)"
                              << QStringList{"de", "ru"};
    QTest::newRow("groups out of order") << "pc+ru:2+us:1" << QStringList{"us", "ru"};
    QTest::newRow("fifth group dropped")
        << "pc+us+ru:2+de:3+fr:4+ua:5" << QStringList{"us", "ru", "de", "fr"};
    QTest::newRow("nothing") << "" << QStringList{};
  }
  void symbolsNames() {
    QFETCH(QString, symbols);
    QFETCH(QStringList, layouts);
    QStringList got;
    for (const std::string& s : platform::x11::layoutsFromSymbols(symbols.toStdString()))
      got << QString::fromStdString(s);
    QCOMPARE(got, layouts);
  }

  void onTheDisplay() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (run under xvfb-run)");
    QCOMPARE(platform::x11::keyboardLayoutNames(), Names{"us"});
    QCOMPARE(platform::x11::currentKeyboardLayout(), std::string("us"));
    QVERIFY(platform::x11::activateKeyboardLayout("us"));
    QVERIFY(!platform::x11::activateKeyboardLayout("ru"));
    QVERIFY(!platform::x11::activateKeyboardLayout(""));
    QCOMPARE(platform::x11::currentKeyboardLayout(), std::string("us"));

    // A second group, as a user with two layouts has.
    QCOMPARE(QProcess::execute("setxkbmap", {"-layout", "us,ru"}), 0);
    QCOMPARE(platform::x11::keyboardLayoutNames(), (Names{"us", "ru"}));
    QVERIFY(platform::x11::activateKeyboardLayout("ru"));
    QCOMPARE(platform::x11::currentKeyboardLayout(), std::string("ru"));
    QVERIFY(!platform::x11::activateKeyboardLayout("de"));
    QCOMPARE(platform::x11::currentKeyboardLayout(), std::string("ru"));
    QVERIFY(platform::x11::activateKeyboardLayout("us"));
    QCOMPARE(platform::x11::currentKeyboardLayout(), std::string("us"));
  }

  void withoutADisplay() {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const Names names = platform::x11::keyboardLayoutNames();
    const std::string current = platform::x11::currentKeyboardLayout();
    const bool activated = platform::x11::activateKeyboardLayout("us");
    qputenv("DISPLAY", display);
    QVERIFY(names.empty());
    QVERIFY(current.empty());
    QVERIFY(!activated);
  }
};

}  // namespace

QTEST_GUILESS_MAIN(KeyboardLayoutTest)
#include "keyboardlayout_test.moc"
