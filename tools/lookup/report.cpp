/*
 * Formats answers from the opened dictionaries straight into out_.buffer(): the keys for a prefix,
 * the records of a key grouped by dictionary and source, and the metadata of each dictionary. Long
 * answers call flushIfFull after each source group or description, so output goes out in pieces
 * while no single group is split by these calls. Record sets and results taken from dicts_ are
 * returned through FreeRecordSet and FreeResult once read.
 */
#include "tools/lookup/report.h"

#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "text/plaintext.h"
#include "vellum/metadata.h"

namespace lookup {

bool Report::listKeys(const char* prefix, int limit, const TKeyOrder* order,
                      const std::vector<std::vector<std::string>>& extra) {
  std::vector<std::string> keys;
  if (TRecordSet* set = dicts_.QueryLimited(prefix, limit)) {
    for (const IndexRecord* r : set->Items()) {
      if (r && r->key) keys.emplace_back(r->key);
    }
    dicts_.FreeRecordSet(set);
  }
  for (const std::vector<std::string>& remote : extra) {
    // seen is rebuilt before each remote list from every key kept so far, so a key that repeats
    // inside one list, or was taken from an earlier one, is skipped.
    std::set<std::string> seen(keys.begin(), keys.end());
    size_t taken = 0;
    for (const std::string& k : remote) {
      // The limit counts per remote list and applies only when above zero. For example, with limit
      // 2 and a list a, b, c, only a and b are taken.
      if (limit > 0 && taken == size_t(limit)) break;
      // With order, duplicates are kept here because sortedUnique drops them, and the limit is
      // then applied once to the merged keys.
      if (order || seen.insert(k).second) {
        keys.push_back(k);
        ++taken;
      }
    }
  }
  if (order) {
    keys = order->sortedUnique(std::move(keys));
    if (limit > 0 && keys.size() > size_t(limit)) keys.resize(size_t(limit));
  }
  std::string& b = out_.buffer();
  for (const std::string& k : keys) {
    b += k;
    b += '\n';
  }
  return !keys.empty();
}

const char* Report::dictionaryName(int id) {
  const char* name = dicts_.GetDictInfo(id)->Value(Vellum::Metadata::kDictionaryName.data());
  if (name) return name;
  const TDictWrapper* w = dicts_.Find(id);
  return w ? w->FileName.c_str() : "?";
}

bool Report::readKey(const char* key) {
  TResult* result = dicts_.Read(key);
  if (!result) return false;
  std::string& b = out_.buffer();
  bool found = false;
  for (TRecordSet* set : result->Items()) {
    if (!set) continue;
    b += "== ";
    b += dictionaryName(set->DictId);
    b += '\n';
    for (const IndexRecord* group : set->Items()) {
      if (!group) continue;
      b += "-- ";
      if (const char* source = dicts_.GetSourceInfo(set->DictId, group->source)
                                   ->Value(Vellum::Metadata::kSourceName.data())) {
        b += source;
      } else {
        char num[16];
        auto [end, ec] = std::to_chars(num, num + sizeof num, group->source);
        b += "source ";
        b.append(num, end);
      }
      b += '\n';
      bool printed = false;
      // Records of one source are chained through next, starting at group itself; found turns true
      // for any record, even one without text.
      for (const IndexRecord* r = group; r; r = r->next) {
        found = true;
        std::string_view text(r->text ? r->text : "", r->text ? static_cast<size_t>(r->length) : 0);
        if (html_) {
          b += text;
          // HTML is copied as it is, with a newline added only when the record lacks one.
          if (text.empty() || text.back() != '\n') b += '\n';
          continue;
        }
        // An empty line between records; a record without text prints nothing.
        size_t before = b.size();
        // The separator goes in before the text, so resize can undo both when the record gives no
        // lines and printed stays false.
        if (printed) b += '\n';
        if (text::appendPlainText(b, text, "  ") > 0) {
          printed = true;
        } else {
          b.resize(before);
        }
      }
      out_.flushIfFull();
    }
  }
  dicts_.FreeResult(result);
  return found;
}

void Report::params(std::string_view title, const TParams* p) {
  std::string& b = out_.buffer();
  b += title;
  b += ":\n";
  for (int i = 0; i < p->Count(); ++i) {
    b += "  ";
    b += p->NameAt(i) ? p->NameAt(i) : "";
    b += " = ";
    b += p->ValueAt(i) ? p->ValueAt(i) : "";
    b += '\n';
  }
}

void Report::descriptions(std::string_view title, std::string_view each, int count,
                          const std::function<const TParams*(int)>& get) {
  std::string& b = out_.buffer();
  b += title;
  b += ": " + std::to_string(count);
  // A negative count is reported, and no descriptions are requested.
  if (count < 0) {
    b += " (damaged: a count below zero)\n";
    return;
  }
  if (count > Vellum::Metadata::kMaxDescriptions) {
    b += " (damaged: more than " + std::to_string(Vellum::Metadata::kMaxDescriptions) +
         " cannot be told apart; the first " + std::to_string(Vellum::Metadata::kMaxDescriptions) +
         " follow)";
    // The count is capped, so get is called only for k from 0 up to kMaxDescriptions - 1.
    count = Vellum::Metadata::kMaxDescriptions;
  }
  b += '\n';
  for (int k = 0; k < count; ++k) {
    // Titles are each followed by the index, such as "Index 0" and "Index 1".
    params(std::string(each) + std::to_string(k), get(k));
    out_.flushIfFull();
  }
}

int Report::info() {
  std::string& b = out_.buffer();
  for (int i = 0; i < dicts_.Count(); ++i) {
    const TDictWrapper* w = dicts_.WrapperAt(i);
    int id = w->Id;
    // Reader only describes indexes and sources of an active dictionary.
    int wasActive = dicts_.IsActiveDict(id);
    dicts_.ActivateDict(id);
    if (i > 0) b += '\n';
    b += "Dictionary file: ";
    b += dicts_.GetDictFileName(id);
    b += "\nActive: ";
    b += wasActive == 1 ? "yes\n" : "no\n";
    params("Information", dicts_.GetDictInfo(id));
    params("Options", dicts_.GetDictOptions(id));
    params("Statistics", dicts_.GetDictStatistics(id));
    descriptions("Indexes", "Index ", dicts_.GetIndexCount(id),
                 [&](int k) { return dicts_.GetIndexInfo(id, k); });
    descriptions("Sources", "Source ", dicts_.GetSourceCount(id),
                 [&](int k) { return dicts_.GetSourceInfo(id, k); });
    if (wasActive == 0) dicts_.DeactivateDict(id);
    out_.flushIfFull();
  }
  // Returns 1 only when no dictionary is open.
  return dicts_.Count() > 0 ? 0 : 1;
}

}  // namespace lookup
