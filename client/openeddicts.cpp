/*
 * Forwards the program's requests to Reader's exported functions. Each call goes through Callable,
 * which hands back a slot only while Loaded is set, so a slot left from a failed load is never
 * called. Wrappers keeps one TDictWrapper for every OpenDict or OpenRemote call, including opens
 * that Reader refused with id 0. Remote dictionaries never reach Reader: their activity lives only
 * in the wrapper, and their tables and counts come back empty. Priority moves change the wrapper
 * order first, then ask Reader once, then let KeepInStep add the steps needed past dictionaries
 * that Reader still lists after they were closed.
 */
#include "client/openeddicts.h"

namespace {
// The one empty table handed out for unknown and remote ids, so that the table getters never
// return null.
const TParams kEmptyParams{};
}

TOpenedDicts::~TOpenedDicts() {
  // The dictionaries are closed while Reader is still loaded; Close comes second because it ends
  // the library that closeDict belongs to.
  CloseAll();
  Close();
}

int TOpenedDicts::Open(const char* readerFile, const char* keyscanFile) {
  // No wrapper may outlive the library it was opened with, so all are closed before Load can
  // change the slots.
  CloseAll();
  if (!Load(readerFile)) return 0;
  auto f = Callable(init);
  return f ? f(keyscanFile) : 0;
}

TDictWrapper* TOpenedDicts::Find(int id) const {
  // A linear search that returns the first match. Several failed opens all carry id 0, so Find(0)
  // gives the earliest of them.
  for (auto* w : Wrappers.Items<TDictWrapper>()) {
    if (w->Id == id) return w;
  }
  return nullptr;
}

int TOpenedDicts::OpenDict(const char* fileName, int active) {
  const char* name = fileName ? fileName : "";
  auto open = Callable(openDict);
  int id = open ? open(name) : 0;
  // Reader is deactivated with whatever id it gave, even 0. The wrapper is appended in every case,
  // so Count also includes failed opens.
  if (active == 0) {
    if (auto f = Callable(deactivateDict)) f(id);
  }
  Wrappers.Add(new TDictWrapper{id, active, name});
  return id;
}

int TOpenedDicts::OpenRemote(const char* address, int active) {
  // Remote ids only count up and are not reused after CloseDict, so they always stay above
  // kRemoteIdBase and apart from Reader's ids.
  const int id = nextRemoteId_++;
  auto* w = new TDictWrapper{id, active, address ? address : ""};
  w->Remote = true;
  Wrappers.Add(w);
  return id;
}

int TOpenedDicts::CloseDict(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  // The wrapper is removed and deleted even when closeDict is unbound; Reader is only told about
  // its own dictionaries.
  if (auto f = Callable(closeDict); f && !w->Remote) f(id);
  Wrappers.Remove(w);
  delete w;
  return 1;
}

int TOpenedDicts::CloseAll() {
  auto f = Callable(closeDict);
  for (auto* w : Wrappers.Items<TDictWrapper>()) {
    // Every wrapper is deleted before the list is cleared. The result is 1 even when nothing was
    // open or closeDict is unbound.
    if (f && !w->Remote) f(w->Id);
    delete w;
  }
  Wrappers.Clear();
  return 1;
}

int TOpenedDicts::ActivateDict(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  // The assignment's value, 1, is the result.
  if (w->Remote) return w->Active = 1;
  auto f = Callable(activateDict);
  int r = f ? f(id) : 0;
  // The wrapper becomes active whatever Reader answered, even 0 from an unbound activateDict.
  w->Active = 1;
  return r;
}

int TOpenedDicts::DeactivateDict(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  if (w->Remote) {
    w->Active = 0;
    return 1;
  }
  auto f = Callable(deactivateDict);
  int r = f ? f(id) : 0;
  w->Active = 0;
  return r;
}

int TOpenedDicts::IsActiveDict(int id) {
  const TDictWrapper* w = Find(id);
  if (!w) return 0;
  // For a remote dictionary the wrapper is the only record. For Reader's own, Reader is asked and
  // the wrapper's Active is not consulted.
  if (w->Remote) return w->Active != 0;
  auto f = Callable(isActiveDict);
  return f ? f(id) : 0;
}

int TOpenedDicts::IncreasePriority(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  int i = Wrappers.IndexOf(w);
  // At the front there is nothing to pass, so the list stays as it is, but Reader is still asked
  // and its answer returned.
  TDictWrapper* passed = i > 0 ? WrapperAt(i - 1) : nullptr;
  // The wrapper moves before Reader is asked, so the program's order changes even when the Reader
  // call fails or is unbound.
  if (passed) Wrappers.Move(i, i - 1);
  // Reader's order of its own dictionaries is unchanged by passing a server's.
  if (w->Remote || (passed && passed->Remote)) return 1;
  auto f = Callable(increaseDictPriority);
  if (!f) return 0;
  int r = f(id);
  // Reader's answer to the first step is returned; any steps KeepInStep adds are not reflected in
  // it.
  KeepInStep(id, passed, true);
  return r;
}

int TOpenedDicts::DecreasePriority(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  int i = Wrappers.IndexOf(w);
  // At the end of the list nothing is passed; the last wrapper stays last, but Reader is still
  // asked.
  TDictWrapper* passed = i < Wrappers.Count() - 1 ? WrapperAt(i + 1) : nullptr;
  if (passed) Wrappers.Move(i, i + 1);
  // Reader's order of its own dictionaries is unchanged by passing a server's.
  if (w->Remote || (passed && passed->Remote)) return 1;
  auto f = Callable(decreaseDictPriority);
  if (!f) return 0;
  int r = f(id);
  KeepInStep(id, passed, false);
  return r;
}

// Reader's list also holds the dictionaries closed since it was initialised, at their
// old places, so one step there may only pass a closed one and leave this dictionary
// on the wrong side of the one it passed among the wrappers. More steps pass the
// closed ones too, until both orders agree again.
void TOpenedDicts::KeepInStep(int id, const TDictWrapper* passed, bool forward) {
  auto position = Callable(getDictPriority);
  auto step = Callable(forward ? increaseDictPriority : decreaseDictPriority);
  // There is nothing to keep in step when nothing was passed, when the passed wrapper is a failed
  // open (id 0), when it is remote, or when Reader lacks either function.
  if (!passed || !passed->Id || passed->Remote || !position || !step) return;
  int mine = position(id);
  int theirs = position(passed->Id);
  // A negative position means Reader does not list one of the two, so no extra steps are taken.
  if (mine < 0 || theirs < 0) return;
  // Example, moving forward: Reader lists a, x, y, b at 0 to 3, with x and y closed. The first
  // step has put b at 2, so mine is 2 and theirs is 0. Two more steps bring b to 0, ahead of a.
  for (int n = forward ? mine - theirs : theirs - mine; n > 0; --n) step(id);
}

int TOpenedDicts::AddSearchIndexAll(int n) {
  auto f = Callable(addSearchIndexAll);
  return f ? f(n) : 0;
}

int TOpenedDicts::RemoveSearchIndexAll(int n) {
  auto f = Callable(removeSearchIndexAll);
  return f ? f(n) : 0;
}

std::string TOpenedDicts::GetDictFileName(int id) const {
  TDictWrapper* w = Find(id);
  return w ? w->FileName : std::string();
}

const TParams* TOpenedDicts::Table(Vellum::TReaderTable fn, int id) {
  // Remote dictionaries are filtered here because Reader never issued their ids.
  if (!Find(id) || FindRemote(id)) return &kEmptyParams;
  auto f = Callable(fn);
  const NameValueTable* t = f ? f(id) : nullptr;
  // The table stays Reader's; TParams::From only wraps it, and a null answer becomes the shared
  // empty table.
  return t ? TParams::From(t) : &kEmptyParams;
}

const TParams* TOpenedDicts::TableAt(Vellum::TReaderTableAt fn, int id, int n) {
  if (!Find(id) || FindRemote(id)) return &kEmptyParams;
  auto f = Callable(fn);
  const NameValueTable* t = f ? f(id, n) : nullptr;
  return t ? TParams::From(t) : &kEmptyParams;
}

const TParams* TOpenedDicts::GetDictInfo(int id) { return Table(getDictInfo, id); }
const TParams* TOpenedDicts::GetDictOptions(int id) { return Table(getDictOptions, id); }
const TParams* TOpenedDicts::GetDictStatistics(int id) { return Table(getDictStatistics, id); }
const TParams* TOpenedDicts::GetIndexInfo(int id, int n) { return TableAt(getIndexInfo, id, n); }
const TParams* TOpenedDicts::GetSourceInfo(int id, int n) { return TableAt(getSourceInfo, id, n); }

int TOpenedDicts::GetIndexCount(int id) {
  // A remote dictionary counts no indexes or sources.
  if (!Find(id) || FindRemote(id)) return 0;
  auto f = Callable(getIndexCount);
  return f ? f(id) : 0;
}

int TOpenedDicts::GetSourceCount(int id) {
  if (!Find(id) || FindRemote(id)) return 0;
  auto f = Callable(getSourceCount);
  return f ? f(id) : 0;
}

TRecordSet* TOpenedDicts::QueryLimited(const char* key, int limit) {
  auto f = Callable(queryLimited);
  // A query covers all of Reader's dictionaries at once, so no wrapper is looked up.
  return f ? TRecordSet::From(f(key ? key : "", limit)) : nullptr;
}

int TOpenedDicts::FreeRecordSet(TRecordSet* set) {
  auto f = Callable(freeRecordSet);
  // Reader gets back the raw pointer it gave out; a null set is passed on as null.
  return f ? f(set ? set->Raw() : nullptr) : 0;
}

TResult* TOpenedDicts::Read(const char* key) {
  auto f = Callable(read);
  return f ? TResult::From(f(key ? key : "")) : nullptr;
}

int TOpenedDicts::FreeResult(TResult* result) {
  auto f = Callable(freeResult);
  return f ? f(result ? result->Raw() : nullptr) : 0;
}
