/*
 * Asks DICT servers on one worker thread, started in the constructor. askKeys and askArticles put
 * a question into the slot of its kind under the mutex and wake the thread. run takes an articles
 * question before a keys one and asks the servers outside the lock. deliver then posts the answer
 * back to the object's thread, where it is passed on only if its generation is still the newest;
 * forget empties the slots and bumps both generations, and the destructor sets stop_ and joins.
 */
#include "lexaro/remotelookup.h"

#include <QMetaObject>
#include <QPointer>

#include "client/openeddicts.h"

TRemoteLookup::TRemoteLookup(int timeoutMs, QObject* parent)
    : QObject(parent), remote_(timeoutMs), thread_([this] { run(); }) {}

TRemoteLookup::~TRemoteLookup() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::vector<TRemoteDict> TRemoteLookup::activeRemote(TOpenedDicts& dicts) {
  std::vector<TRemoteDict> out;
  for (int i = 0; i < dicts.Count(); ++i) {
    const TDictWrapper* w = dicts.WrapperAt(i);
    if (w->Remote && w->Active) out.push_back({w->Id, w->FileName});
  }
  return out;
}

void TRemoteLookup::askKeys(std::vector<TRemoteDict> dicts, const QString& prefix, int limit,
                            TDone done) {
  // The generation is bumped on the window's thread, and the job carries the new value.
  ask({true, std::move(dicts), prefix.toStdString(), limit, ++keysGeneration_, std::move(done)});
}

void TRemoteLookup::askArticles(std::vector<TRemoteDict> dicts, const QString& key, TDone done) {
  ask({false, std::move(dicts), key.toStdString(), 0, ++articlesGeneration_, std::move(done)});
}

void TRemoteLookup::forget() {
  // Bumping both makes stale every answer already posted or still being fetched, including the one
  // the thread is asking right now.
  ++keysGeneration_;
  ++articlesGeneration_;
  std::lock_guard lock(mutex_);
  keysJob_.reset();
  articlesJob_.reset();
}

void TRemoteLookup::ask(TJob job) {
  {
    std::lock_guard lock(mutex_);
    (job.Keys ? keysJob_ : articlesJob_) = std::move(job);
  }
  wake_.notify_all();
}

void TRemoteLookup::run() {
  for (;;) {
    TJob job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || keysJob_ || articlesJob_; });
      // stop_ is checked first, so waiting questions are dropped when the object is destroyed.
      if (stop_) return;
      // A card asked for waits on nobody's typing.
      std::optional<TJob>& next = articlesJob_ ? articlesJob_ : keysJob_;
      job = std::move(*next);
      next.reset();
    }
    // remote_ is touched only on this thread, so it is used without the lock.
    remote_.SetDicts(job.Dicts);
    TRemoteAnswer answer =
        job.Keys ? remote_.Keys(job.Word, job.Limit) : remote_.Articles(job.Word);
    deliver(job, std::move(answer));
  }
}

void TRemoteLookup::deliver(const TJob& job, TRemoteAnswer answer) {
  // The check runs on this object's thread, where the generations are written, so no lock is
  // needed for them.
  QMetaObject::invokeMethod(
      this,
      [this, keys = job.Keys, generation = job.Generation, done = job.Done,
       answer = std::move(answer)] {
        if (generation != (keys ? keysGeneration_ : articlesGeneration_)) return;
        done(answer);
      },
      Qt::QueuedConnection);
}
