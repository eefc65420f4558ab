/*
 * Checks the key-list logic that needs no window: how Up, Down and the page keys move a selection,
 * what each key does to the list, how a looked-up key enters the history, and how a Reader query
 * set becomes sorted list entries. The first three are data-driven Qt tests: each _data function
 * adds rows, and its partner fetches them by column name and passes them to one keylist call. The
 * last builds a record set in memory, so keyEntries runs without Reader.
 */
#include "lexaro/tests/keylist_test.h"

#include <QTest>
#include <deque>
#include <string>

#include "lexaro/keylist.h"

using keylist::TMove;

void TKeyListTest::navigate_data() {
  QTest::addColumn<int>("move");
  QTest::addColumn<int>("current");
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("expected");
  // The columns are int, so the moves are stored as ints and cast back to TMove in navigate.
  const int up = int(TMove::Up), down = int(TMove::Down), pgUp = int(TMove::PageUp),
            pgDown = int(TMove::PageDown);
  // Pages of 10 entries.
  QTest::newRow("up stops at the first") << up << 0 << 5 << 0;
  QTest::newRow("up") << up << 3 << 5 << 2;
  QTest::newRow("down stops at the last") << down << 4 << 5 << 4;
  QTest::newRow("down") << down << 1 << 5 << 2;
  // Worked: 15 minus a page of 10 is 5, which leaves less than a page above, so 0 is expected;
  // from 35 the same step gives 25, with a full page still above.
  QTest::newRow("page up: less than a page above goes to 0") << pgUp << 15 << 100 << 0;
  QTest::newRow("page up by a page") << pgUp << 35 << 100 << 25;
  // Worked: 85 plus 10 is 95, which leaves only 4 entries below in a list of 100, so the last row,
  // 99, is expected; from 70 the step gives 80, with 19 still below.
  QTest::newRow("page down: less than a page below goes last") << pgDown << 85 << 100 << 99;
  QTest::newRow("page down by a page") << pgDown << 70 << 100 << 80;
  QTest::newRow("page down in a short list") << pgDown << 0 << 4 << 3;
  // Current -1 means nothing is selected: an empty list stays at -1, and in a list of 3 Down goes
  // to row 0.
  QTest::newRow("empty list") << down << -1 << 0 << -1;
  QTest::newRow("no selection yet") << down << -1 << 3 << 0;
}

void TKeyListTest::navigate() {
  QFETCH(int, move);
  QFETCH(int, current);
  QFETCH(int, count);
  QFETCH(int, expected);
  // Every row counts in pages of 10, which is passed here.
  QCOMPARE(keylist::navigate(TMove(move), current, count, 10), expected);
}

// The columns are the key, the list length, and the effect and row that keyAction should return;
// -1 means no row.
void TKeyListTest::keyAction_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("effect");
  QTest::addColumn<int>("row");
  using keylist::TKeyEffect;
  // The selection on entry 3 of a list, pages of 10.
  QTest::newRow("Return opens") << int(Qt::Key_Return) << 5 << int(TKeyEffect::Open) << -1;
  QTest::newRow("keypad Enter opens") << int(Qt::Key_Enter) << 5 << int(TKeyEffect::Open) << -1;
  QTest::newRow("Esc puts everything away")
      << int(Qt::Key_Escape) << 5 << int(TKeyEffect::MinimizeAll) << -1;
  QTest::newRow("down selects") << int(Qt::Key_Down) << 5 << int(TKeyEffect::Select) << 4;
  // From row 3 there is less than a page above, so PageUp lands on 0.
  QTest::newRow("page up selects") << int(Qt::Key_PageUp) << 5 << int(TKeyEffect::Select) << 0;
  // With nothing to select, Down is still reported as Select, with row -1.
  QTest::newRow("down in an empty list: used up")
      << int(Qt::Key_Down) << 0 << int(TKeyEffect::Select) << -1;
  // None leaves the key to the query line.
  QTest::newRow("a letter is the line's") << int(Qt::Key_A) << 5 << int(TKeyEffect::None) << -1;
  QTest::newRow("Home is the line's") << int(Qt::Key_Home) << 5 << int(TKeyEffect::None) << -1;
}

void TKeyListTest::keyAction() {
  QFETCH(int, key);
  QFETCH(int, count);
  QFETCH(int, effect);
  QFETCH(int, row);
  // The current row is 3 in every row.
  const keylist::TKeyAction a = keylist::keyAction(key, 3, count, 10);
  QCOMPARE(int(a.Effect), effect);
  QCOMPARE(a.Row, row);
}

// recordKey edits before in place; moved is its return value, true only where an entry below the
// top was brought up to it.
void TKeyListTest::history_data() {
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<QString>("key");
  QTest::addColumn<int>("size");
  QTest::addColumn<QStringList>("after");
  QTest::addColumn<bool>("moved");
  QTest::newRow("new key on top, last cut")
      << QStringList{"b", "a"} << "c" << 2 << QStringList{"c", "b"} << false;
  QTest::newRow("key below the top moves up")
      << QStringList{"c", "a"} << "a" << 2 << QStringList{"a", "c"} << true;
  // The stored spelling "Apple" stays; the typed "apple" is not written.
  QTest::newRow("match ignores case, keeps the entry")
      << QStringList{"c", "Apple"} << "apple" << 5 << QStringList{"Apple", "c"} << true;
  QTest::newRow("already on top") << QStringList{"a", "b"} << "A" << 5 << QStringList{"a", "b"}
                                  << false;
  // Worked: five entries with size 2 still leave five after the call (the new key on top, only the
  // last entry cut), so a smaller size takes effect over several calls.
  QTest::newRow("a smaller size cuts one entry a call")
      << QStringList{"1", "2", "3", "4", "5"} << "x" << 2 << QStringList{"x", "1", "2", "3", "4"}
      << false;
  QTest::newRow("empty key changes nothing")
      << QStringList{"a"} << "" << 1 << QStringList{"a"} << false;
}

void TKeyListTest::history() {
  QFETCH(QStringList, before);
  QFETCH(QString, key);
  QFETCH(int, size);
  QFETCH(QStringList, after);
  QFETCH(bool, moved);
  QCOMPARE(keylist::recordKey(before, key, size), moved);
  QCOMPARE(before, after);
}

namespace {
// A query set as Reader hands it out: key-only records in Reader's order.
class TQuerySet {
 public:
  // Deques keep each element in place as more are added, so the char pointers into keys_, the
  // record pointers in nodes_ and the node links all stay valid.
  explicit TQuerySet(const std::vector<std::string>& keys) : keys_(keys.begin(), keys.end()) {
    set_.dictionary = 0;
    set_.records = {nullptr, nullptr, nullptr, 0};
    set_.cursor = 0;
    for (std::string& k : keys_) {
      // Each record carries only its key; its other fields are zero or null.
      records_.push_back(IndexRecord{0, 0, k.data(), nullptr, 0, nullptr, nullptr});
    }
    for (size_t i = 0; i < records_.size(); ++i) {
      nodes_.push_back(ItemListNode{&records_[i], int32_t(i), nullptr, nullptr});
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
      // Links are set only once every node exists, giving a doubly linked list in Reader's order.
      nodes_[i].next = i + 1 < nodes_.size() ? &nodes_[i + 1] : nullptr;
      nodes_[i].previous = i ? &nodes_[i - 1] : nullptr;
    }
    if (!nodes_.empty()) {
      set_.records.first = &nodes_.front();
      set_.records.last = &nodes_.back();
    }
    set_.records.count = uint32_t(nodes_.size());
  }
  // Hands TRecordSet::From the address of set_, whose records point into this object's deques.
  const TRecordSet* get() { return TRecordSet::From(&set_); }

 private:
  std::deque<std::string> keys_;
  std::deque<IndexRecord> records_;
  std::deque<ItemListNode> nodes_;
  RecordSet set_;
};
}  // namespace

void TKeyListTest::entriesSortedWithoutCaseTwins() {
  // Eight keys, with case twins of apple and banana and an accented Äpfel; once twins are dropped,
  // five entries remain.
  TQuerySet set({"apple", "Banana", "Apple", "apricot", "APPLE", "banana", "Äpfel", "aardvark"});
  TSortedKeys list;
  list.assign(keylist::keyEntries(set.get()));
  QStringList shown;
  for (qsizetype i = 0; i < list.size(); ++i) {
    shown << list.text(i);
    // Each entry's data is the IndexRecord it came from, so the record's key and the shown text
    // must agree.
    QCOMPARE(QString::fromUtf8(static_cast<IndexRecord*>(list.data(i))->key), list.text(i));
  }
  // The first of each case twin in Reader's order, sorted ignoring case and accents
  // first (the locale's alphabet).
  QCOMPARE(shown, (QStringList{"aardvark", "Äpfel", "apple", "apricot", "Banana"}));
  // A null set gives no entries.
  QVERIFY(keylist::keyEntries(nullptr).empty());
}
