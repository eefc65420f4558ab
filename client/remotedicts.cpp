/*
 * Asks a list of DICT-server dictionaries, one after another, for keys or articles. Each address
 * keeps one TDictClient and one cached description between calls. SetDicts replaces the list and
 * drops the clients of addresses no longer named. client() creates a connection object lazily from
 * the parsed address. describe() adds the database description to the answer and asks the server
 * only until one answer has been cached. When a dictionary fails, its failure is recorded as text
 * and the others are still asked.
 */
#include "client/remotedicts.h"

#include <algorithm>

void TRemoteDicts::SetDicts(const std::vector<TRemoteDict>& dicts) {
  dicts_ = dicts;
  // Clients are matched by address string. A client whose address is still in the new list is kept
  // with its connection.
  std::erase_if(clients_, [&](const auto& entry) {
    return std::none_of(dicts_.begin(), dicts_.end(),
                        [&](const TRemoteDict& d) { return d.Address == entry.first; });
  });
}

TDictClient* TRemoteDicts::client(const TRemoteDict& d, std::string* why) {
  // The cache is keyed by address, so two entries with the same address share one client.
  auto found = clients_.find(d.Address);
  if (found != clients_.end()) return found->second.get();
  TDictAddress address;
  // A parse failure is not cached, so the address is parsed again on every call.
  if (!ParseDictAddress(d.Address, &address)) {
    *why = "not a dict:// address";
    return nullptr;
  }
  auto made = std::make_unique<TDictClient>(std::move(address), timeoutMs_);
  return clients_.emplace(d.Address, std::move(made)).first->second.get();
}

void TRemoteDicts::describe(const TRemoteDict& d, TDictClient& c, TRemoteAnswer& answer) {
  auto known = descriptions_.find(d.Address);
  if (known == descriptions_.end()) {
    std::string text;
    // A failed SHOW DB caches nothing, so the next successful answer asks again.
    if (!c.Description(&text)) return;
    known = descriptions_.emplace(d.Address, text).first;
  }
  // An empty description is cached but never put into the answer.
  if (!known->second.empty()) answer.Descriptions[d.Id] = known->second;
}

TRemoteAnswer TRemoteDicts::Keys(const std::string& prefix, int limit) {
  TRemoteAnswer answer;
  for (const TRemoteDict& d : dicts_) {
    std::string why;
    TDictClient* c = client(d, &why);
    std::vector<std::string> keys;
    if (c && c->Match("prefix", prefix, &keys)) {
      // A negative limit means no cut. With a limit of 5 and 8 keys, the first 5 are kept.
      if (limit >= 0 && int(keys.size()) > limit) keys.resize(size_t(limit));
      answer.Keys.insert(answer.Keys.end(), keys.begin(), keys.end());
      describe(d, *c, answer);
    } else {
      // The client's error is used when a client exists; otherwise the parse reason is used.
      answer.Failures.push_back(d.Address + ": " + (c ? c->Error() : why));
    }
  }
  return answer;
}

TRemoteAnswer TRemoteDicts::Articles(const std::string& key) {
  TRemoteAnswer answer;
  for (const TRemoteDict& d : dicts_) {
    std::string why;
    TDictClient* c = client(d, &why);
    std::vector<TDictClient::Definition> found;
    if (!c || !c->Define(key, &found)) {
      answer.Failures.push_back(d.Address + ": " + (c ? c->Error() : why));
      continue;
    }
    describe(d, *c, answer);
    // The lookup comes after describe(), so a description fetched just now is found.
    const auto described = answer.Descriptions.find(d.Id);
    for (TDictClient::Definition& def : found) {
      // The name comes from the definition's own description, then the database description, then
      // the address.
      std::string name = !def.Description.empty()                 ? def.Description
                         : described != answer.Descriptions.end() ? described->second
                                                                  : d.Address;
      answer.Articles.push_back({d.Id, std::move(name), std::move(def.Text)});
    }
  }
  return answer;
}
