// The dictionaries of the set that live on DICT servers, asked on a thread of their
// own so that a slow or missing server never holds up the window. A question replaces
// any earlier one of its kind still waiting; an answer arrives on the window's thread,
// and only when no newer question of its kind was asked since (an older answer is
// stale and dropped).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "client/remotedicts.h"

class TOpenedDicts;

class TRemoteLookup : public QObject {
 public:
  // timeoutMs: the most each step of a server's answer may take.
  explicit TRemoteLookup(int timeoutMs, QObject* parent = nullptr);
  // Waits for a question under way (at most its time-out).
  ~TRemoteLookup() override;

  // The active dictionaries on servers among dicts, in their order.
  static std::vector<TRemoteDict> activeRemote(TOpenedDicts& dicts);

  // A prefix's keys (at most limit from each dictionary). done gets them with what
  // failed ("ADDRESS: why" lines) and the servers' descriptions.
  using TDone = std::function<void(const TRemoteAnswer& answer)>;
  void askKeys(std::vector<TRemoteDict> dicts, const QString& prefix, int limit, TDone done);
  // A key's articles.
  void askArticles(std::vector<TRemoteDict> dicts, const QString& key, TDone done);
  // No answer given yet is delivered any more.
  void forget();

 private:
  struct TJob {
    bool Keys = true;
    std::vector<TRemoteDict> Dicts;
    std::string Word;
    int Limit = 0;
    unsigned Generation = 0;
    TDone Done;
  };
  void ask(TJob job);
  void run();
  void deliver(const TJob& job, TRemoteAnswer answer);

  TRemoteDicts remote_;  // the thread's only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<TJob> keysJob_, articlesJob_;
  bool stop_ = false;
  // The newest question of each kind, on the window's thread.
  unsigned keysGeneration_ = 0, articlesGeneration_ = 0;
  std::thread thread_;
};
