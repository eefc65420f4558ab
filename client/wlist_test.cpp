// TWList against a model, and the views' walking over lists of Reader's layout.
#include "client/wlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "client/views.h"

namespace {

// Every structural invariant of the list, and its elements against the model.
void expectSame(const TWList& list, const std::vector<void*>& model) {
  // An ASSERT here stops before model[i] can be read out of range when the counts differ.
  ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
  const ItemListNode* prev = nullptr;
  int i = 0;
  // Walks the raw nodes, checking back links, positions and elements against the model, and At
  // against the same index.
  for (const ItemListNode* n = list.first; n; n = n->next, ++i) {
    // This stops a cycle in the next links from running forever or reading past the model.
    ASSERT_LT(i, list.Count());
    EXPECT_EQ(n->previous, prev);
    EXPECT_EQ(n->position, i);
    EXPECT_EQ(n->item, model[i]);
    EXPECT_EQ(list.At(i), model[i]);
    prev = n;
  }
  EXPECT_EQ(i, list.Count());
  // last must be the final node reached going forward, or null when the list is empty.
  EXPECT_EQ(list.last, prev);
  // Both indexes just outside the list must give null.
  EXPECT_EQ(list.At(list.Count()), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);
}

// Small integers serve as element pointers that are never dereferenced. P(0) is null, which Pack
// removes.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(TWList, RandomOperationsMatchAModel) {
  // A fixed seed makes every run the same sequence of 3000 operations.
  std::mt19937 rng(7);
  TWList list;
  std::vector<void*> model;
  for (int step = 0; step < 3000; ++step) {
    int n = static_cast<int>(model.size());
    // Values 0..39 give repeats, to test that IndexOf and Remove take the first match, and P(0)
    // nulls, to give Pack something to remove.
    void* e = P(rng() % 40);  // repeats and nulls on purpose
    switch (rng() % 7) {
      case 0:
        EXPECT_EQ(list.Add(e), 1);
        model.push_back(e);
        break;
      case 1: {
        // at runs from -1 to n+1. Beside the valid 0..n, both a negative index and one above
        // Count() must be refused.
        int at = static_cast<int>(rng() % (n + 3)) - 1;
        int ok = at >= 0 && at <= n;
        EXPECT_EQ(list.Insert(e, at), ok);
        if (ok) model.insert(model.begin() + at, e);
        break;
      }
      case 2: {
        // at runs from -1 to n, and both -1 and n must be refused.
        int at = static_cast<int>(rng() % (n + 2)) - 1;
        int ok = at >= 0 && at < n;
        EXPECT_EQ(list.Delete(at), ok);
        if (ok) model.erase(model.begin() + at);
        break;
      }
      case 3: {
        // from and to run from 0 to n. Either one equal to n must return 0 and leave the list
        // unchanged.
        int from = static_cast<int>(rng() % (n + 1));
        int to = static_cast<int>(rng() % (n + 1));
        int ok = from < n && to < n;
        EXPECT_EQ(list.Move(from, to), ok);
        if (ok) {
          void* m = model[from];
          model.erase(model.begin() + from);
          model.insert(model.begin() + to, m);
        }
        break;
      }
      case 4: {
        // The model finds the first equal element, which is the node IndexOf reports and Remove
        // deletes.
        auto it = std::find(model.begin(), model.end(), e);
        EXPECT_EQ(list.IndexOf(e), it == model.end() ? -1 : it - model.begin());
        EXPECT_EQ(list.Remove(e), it == model.end() ? 0 : 1);
        if (it != model.end()) model.erase(it);
        break;
      }
      case 5:
        // Pack runs on about 1 step in 70 and Clear (case 6) on about 1 in 350, so the list has
        // time to grow between them.
        if (rng() % 10 == 0) {
          int nulls = static_cast<int>(std::count(model.begin(), model.end(), nullptr));
          EXPECT_EQ(list.Pack(), nulls);
          std::erase(model, nullptr);
        }
        break;
      case 6:
        if (rng() % 50 == 0) {
          list.Clear();
          model.clear();
        }
        break;
    }
    expectSame(list, model);
    // Stopping at the first failing step means the first mismatch is the one reported, not
    // followed by thousands more.
    if (HasFailure()) return;
  }
}

TEST(TWList, WalkingAndTheCursor) {
  TWList list;
  // An empty list gives null from First, and from Next before any First.
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);

  // Insert at Count() appends; above it nothing changes.
  EXPECT_EQ(list.Insert(P(1), 0), 1);
  EXPECT_EQ(list.Insert(P(2), 1), 1);
  // Index 5 is above Count(), which is 2, so Insert returns 0 and changes nothing.
  EXPECT_EQ(list.Insert(P(3), 5), 0);
  expectSame(list, {P(1), P(2)});

  // Deleting the cursor's node moves the cursor to the node after it.
  EXPECT_EQ(list.First(), P(1));
  list.Delete(0);
  ASSERT_NE(list.cursor, nullptr);
  EXPECT_EQ(list.cursor->item, P(2));
  // Next moves on from the successor the cursor was left on. With only [2] left, it gives null,
  // and null again after that.
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);

  // Deleting the only node leaves an empty list without a cursor.
  EXPECT_EQ(list.First(), P(2));
  EXPECT_EQ(list.Delete(0), 1);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(list.Count(), 0);

  for (intptr_t v = 1; v <= 3; ++v) list.Add(P(v));
  std::vector<void*> walked;
  // The cursor walk and Items give the same order. Items follows the next links only and leaves
  // the cursor alone.
  for (void* e = list.First(); e; e = list.Next()) walked.push_back(e);
  EXPECT_EQ(walked, (std::vector<void*>{P(1), P(2), P(3)}));
  walked.clear();
  for (void* e : list.Items<void>()) walked.push_back(e);
  EXPECT_EQ(walked, (std::vector<void*>{P(1), P(2), P(3)}));
}

TEST(TParams, LooksNamesUpExactly) {
  // Names that differ only in case are two separate entries.
  char n0[] = "DictionaryName", n1[] = "dictionaryname", n2[] = "Empty";
  char v0[] = "Sample", v1[] = "lower";
  char* names[] = {n0, n1, n2};
  // A null value makes Value give null, just as it does for a missing name.
  char* values[] = {v0, v1, nullptr};
  NameValueTable raw{3, names, values};
  const TParams* p = TParams::From(&raw);
  EXPECT_EQ(p->Count(), 3);
  EXPECT_STREQ(p->Value("DictionaryName"), "Sample");
  EXPECT_STREQ(p->Value("dictionaryname"), "lower");
  EXPECT_EQ(p->IndexOf("Empty"), 2);
  EXPECT_EQ(p->Value("Empty"), nullptr);
  EXPECT_EQ(p->IndexOf("Dictionary"), -1);
  EXPECT_EQ(p->IndexOf(nullptr), -1);
  EXPECT_EQ(p->Value("Missing"), nullptr);
  EXPECT_STREQ(p->NameAt(1), "dictionaryname");
  EXPECT_EQ(p->NameAt(3), nullptr);
  EXPECT_EQ(p->ValueAt(-1), nullptr);

  // A default TParams has count 0 and null arrays, so lookups find nothing without reading the
  // arrays.
  TParams empty;
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.Value("DictionaryName"), nullptr);
}

// A result of two record sets laid out as Reader lays them out, walked by the views.
TEST(TResult, FirstAndNextWalkWithTheCursorField) {
  // The records and sets live on the stack; the lists only point at them.
  IndexRecord a{1, 0, nullptr, nullptr, 0, nullptr, nullptr};
  IndexRecord b = a;
  RecordSet s1{}, s2{};
  s1.dictionary = 4;
  s2.dictionary = 9;
  // The ItemList inside Reader's RecordSet is used as a TWList in place, as the static_assert in
  // wlist.h allows.
  auto* l1 = reinterpret_cast<TWList*>(&s1.records);
  auto* l2 = reinterpret_cast<TWList*>(&s2.records);
  l1->Add(&a);
  l1->Add(&b);
  // Cursor starts at 0, as Reader hands it out.
  ReadResult raw{};
  raw.cursor = 0;
  auto* sets = reinterpret_cast<TWList*>(&raw.sets);
  sets->Add(&s1);
  sets->Add(&s2);

  TResult* r = TResult::From(&raw);
  EXPECT_EQ(r->Count(), 2);
  TRecordSet* first = r->First();
  // First sets Cursor to 1, so the next call to Next returns the set at index 1.
  EXPECT_EQ(r->Cursor, 1);
  ASSERT_EQ(first, TRecordSet::From(&s1));
  EXPECT_EQ(first->DictId, 4);
  EXPECT_EQ(r->Next(), TRecordSet::From(&s2));
  EXPECT_EQ(r->Next(), nullptr);
  EXPECT_EQ(r->Next(), nullptr);
  // Calling Next past the end leaves Cursor at 2. raw is the same memory, so it sees the change
  // too.
  EXPECT_EQ(r->Cursor, 2);
  EXPECT_EQ(raw.cursor, 2);

  EXPECT_EQ(first->Count(), 2);
  EXPECT_EQ(first->First(), &a);
  EXPECT_EQ(first->Cursor, 1);
  EXPECT_EQ(first->At(1), &b);
  EXPECT_EQ(first->At(2), nullptr);
  // A set with no records gives null from First.
  EXPECT_EQ(TRecordSet::From(&s2)->First(), nullptr);

  // s1, s2 and raw are not TWLists, so ~TWList never runs on their lists, and the nodes that Add
  // allocated are freed here by hand.
  l1->Clear();
  l2->Clear();
  sets->Clear();
}

}  // namespace
