// The sorted key list: order, duplicates ignoring case, the list box over it.
#include "client/ui/sortedlist.h"

#include <QRandomGenerator>
#include <QtTest>

#include "client/keyorder.h"
#include "client/ui/tests/uitests.h"

namespace {

// Collects the keys in list order as a QStringList, so a whole order can be compared in one
// QCOMPARE.
QStringList texts(const TSortedKeys& keys) {
  QStringList out;
  for (qsizetype i = 0; i < keys.size(); ++i) out << keys.text(i);
  return out;
}

}  // namespace

// Each row gives a locale, keys in a shuffled order, and the order both add() and assign() must
// produce.
void SortedListTest::order_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QStringList>("input");
  QTest::addColumn<QStringList>("sorted");
  // "banana" comes before "Bank" because letter case is ignored and "bana" sorts before "bank";
  // "apple pie" follows "Apple" because it is a longer key with the same start.
  QTest::newRow("letter case ignored")
      << "en_US" << QStringList{"banana", "Apple", "cherry", "apple pie", "Bank"}
      << QStringList{"Apple", "apple pie", "banana", "Bank", "cherry"};
  // The expected order puts "еда" before "ёж" before "Ель": ё counts as е at first, so the next
  // letters decide (д before ж, ж before л).
  QTest::newRow("Russian alphabet, yo beside ye")
      << "ru_RU" << QStringList{"жук", "Яблоко", "ёж", "еда", "абрикос", "Ель"}
      << QStringList{"абрикос", "еда", "ёж", "Ель", "жук", "Яблоко"};
  // In the "C" locale Latin keys come before Cyrillic ones and ё still sits beside е, as in
  // English.
  QTest::newRow("C locale sorts like English")
      << "C" << QStringList{"ёж", "Zebra", "еда", "apple", "жук"}
      << QStringList{"apple", "Zebra", "еда", "ёж", "жук"};
  // In Swedish å and ö are letters after z, so "Åra" and "öl" follow "zon".
  QTest::newRow("Swedish: ö after z") << "sv_SE" << QStringList{"öl", "zon", "ost", "Åra"}
                                      << QStringList{"ost", "zon", "Åra", "öl"};
  // In German ä and ö sort with a and o, so "öl" falls between "Ära" and "ost" (l before s).
  QTest::newRow("German: ö beside o") << "de_DE" << QStringList{"öl", "zon", "ost", "Ära"}
                                      << QStringList{"Ära", "öl", "ost", "zon"};
  // The shortest key comes first, then the space and the hyphen sort ahead of any letter at the
  // same place.
  QTest::newRow("space and hyphen before letters")
      << "en_US" << QStringList{"housefly", "house-fly", "houseboat", "house ant", "House"}
      << QStringList{"House", "house ant", "house-fly", "houseboat", "housefly"};
}

void SortedListTest::order() {
  QFETCH(QString, locale);
  QFETCH(QStringList, input);
  QFETCH(QStringList, sorted);
  // one is filled with add() and all with assign(), so both paths are checked against the same
  // expected order.
  TSortedKeys one{QLocale(locale)}, all{QLocale(locale)};
  std::vector<TSortedKeys::TEntry> entries;
  for (const QString& s : input) {
    // No row holds two keys equal ignoring case, so every add() must succeed.
    QVERIFY(one.add(s, nullptr) >= 0);
    entries.push_back({s, nullptr});
  }
  all.assign(entries);
  QCOMPARE(texts(one), sorted);
  QCOMPARE(texts(all), sorted);

  // The order of programs without Qt (lookup) is the same.
  std::vector<std::string> utf8;
  for (const QString& s : input) utf8.push_back(s.toStdString());
  QStringList plain;
  // The same keys go as UTF-8 through TKeyOrder with the same locale name, and the result must
  // match the Qt order.
  for (const std::string& s : TKeyOrder(locale.toStdString()).sortedUnique(utf8))
    plain << QString::fromStdString(s);
  QCOMPARE(plain, sorted);
}

void SortedListTest::duplicatesIgnoringCase() {
  // Three separate ints give three distinct addresses, so the test can tell which record a kept
  // key carries.
  int first = 1, second = 2, third = 3;
  TSortedKeys keys(QLocale(QStringLiteral("en_US")));
  QCOMPARE(keys.add(QStringLiteral("House"), &first), 0);
  // Case twins of "House" are refused with -1 and leave the list unchanged.
  QCOMPARE(keys.add(QStringLiteral("HOUSE"), &second), -1);
  QCOMPARE(keys.add(QStringLiteral("house"), &third), -1);
  // Cyrillic sorts after Latin in English, so "Дом" goes after "House" at 1.
  QCOMPARE(keys.add(QStringLiteral("Дом"), &second), 1);
  QCOMPARE(keys.add(QStringLiteral("ДОМ"), &third), -1);
  // "housing" sorts between "House" and "Дом", so it takes index 1 and pushes "Дом" to 2.
  QCOMPARE(keys.add(QStringLiteral("housing"), &third), 1);
  QCOMPARE(keys.size(), 3);
  // Found whatever the letter case, with the record of the first one added.
  QCOMPARE(keys.findExact(QStringLiteral("hOuSe")), 0);
  QCOMPARE(keys.data(keys.findExact(QStringLiteral("hOuSe"))), &first);
  QCOMPARE(keys.text(keys.findExact(QStringLiteral("дОм"))), QStringLiteral("Дом"));
  // findExact ignores only letter case: a shorter or longer key is not a match.
  QCOMPARE(keys.findExact(QStringLiteral("hous")), -1);
  QCOMPARE(keys.findExact(QStringLiteral("houses")), -1);
  // The same from a list at once: the first in list order wins.
  keys.assign({{"HOUSE", &second}, {"house", &third}, {"House", &first}});
  QCOMPARE(keys.size(), 1);
  QCOMPARE(keys.text(0), QStringLiteral("HOUSE"));
  QCOMPARE(keys.data(0), &second);
  // TKeyOrder also keeps the first of each case twin, in input order.
  QCOMPARE(TKeyOrder("en").sortedUnique({"HOUSE", "house", "Дом", "House", "ДОМ"}),
           (std::vector<std::string>{"HOUSE", "Дом"}));
  // After clear() the case-folded set is empty as well, so the old key is no longer found.
  keys.clear();
  QCOMPARE(keys.findExact(QStringLiteral("house")), -1);
}

// Adding one by one and assigning at once agree with each other and with the order, on
// many keys with case twins, punctuation and shared prefixes.
void SortedListTest::addAndAssignAgree() {
  // A fixed seed makes every run draw the same 600 keys.
  QRandomGenerator rng(7);
  // The letters include case twins, е and ё, a space, a hyphen and an apostrophe, so many keys
  // collide or differ only in punctuation.
  const QString letters = QStringLiteral("aAbBeEёЁ -'zZ");
  std::vector<TSortedKeys::TEntry> entries;
  TSortedKeys one(QLocale(QStringLiteral("ru_RU"))), all(QLocale(QStringLiteral("ru_RU")));
  for (int i = 0; i < 600; ++i) {
    QString s;
    // Keys of one to five letters over a small alphabet repeat often, which exercises the refusal
    // of duplicates.
    const int n = 1 + int(rng.bounded(5));
    for (int j = 0; j < n; ++j) s += letters[int(rng.bounded(int(letters.size())))];
    entries.push_back({s, nullptr});
    // Whether the key is new is taken before add(), since add() succeeds exactly when findExact
    // had nothing.
    const bool fresh = one.findExact(s) < 0;
    QCOMPARE(one.add(s, nullptr) >= 0, fresh);
  }
  all.assign(entries);
  QCOMPARE(texts(one), texts(all));
  // Each neighbour must be strictly less than the next, which proves the order is total and no two
  // kept keys are equal.
  for (qsizetype i = 1; i < one.size(); ++i)
    QVERIFY2(one.lessThan(one.text(i - 1), one.text(i)),
             qPrintable(one.text(i - 1) + " / " + one.text(i)));
  // Upper-casing a key must find that same index, since lookup ignores letter case.
  for (qsizetype i = 0; i < one.size(); ++i) QCOMPARE(one.findExact(one.text(i).toUpper()), i);
}

void SortedListTest::listBox() {
  TSortedListBox box;
  box.setLocale(QLocale(QStringLiteral("en_US")));
  int a = 1, b = 2;
  QCOMPARE(box.addKey(QStringLiteral("pear"), &a), 0);
  // "Apple" sorts before "pear", so it takes row 0 and moves "pear" to row 1.
  QCOMPARE(box.addKey(QStringLiteral("Apple"), &b), 0);
  QCOMPARE(box.addKey(QStringLiteral("PEAR"), &b), -1);
  QCOMPARE(box.count(), 2);
  QCOMPARE(box.model()->rowCount(), 2);
  // The model row shows the key moved by the insertion, so the view follows the list.
  QCOMPARE(box.model()->index(1, 0).data().toString(), QStringLiteral("pear"));
  // The lookup ignores case and returns the record of the first key added.
  QCOMPARE(box.data(box.findExact(QStringLiteral("Pear"))), &a);
  QCOMPARE(box.currentRow(), -1);
  box.setCurrentRow(1);
  QCOMPARE(box.currentRow(), 1);
  QCOMPARE(box.selectionModel()->selectedRows().size(), 1);
  // A row past the end clears the selection instead of being clamped.
  box.setCurrentRow(5);
  QCOMPARE(box.currentRow(), -1);
  // "B" is dropped as a twin of "b", leaving three rows ordered a, b, C.
  box.setKeys({{"b", nullptr}, {"C", nullptr}, {"a", nullptr}, {"B", nullptr}});
  QCOMPARE(box.model()->rowCount(), 3);
  QCOMPARE(box.text(0), QStringLiteral("a"));
  QCOMPARE(box.text(2), QStringLiteral("C"));
  box.clear();
  QCOMPARE(box.count(), 0);
  QCOMPARE(box.model()->rowCount(), 0);
  // Even an empty box reports at least one entry per page.
  QVERIFY(box.pageSize() >= 1);
}
