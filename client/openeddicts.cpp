#include "client/openeddicts.h"

namespace {
const TParams kEmptyParams{};
}

TOpenedDicts::~TOpenedDicts() {
  CloseAll();
  Close();
}

int TOpenedDicts::Open(const char* readerFile, const char* keyscanFile) {
  CloseAll();
  if (!Load(readerFile)) return 0;
  auto f = Callable(init);
  return f ? f(keyscanFile) : 0;
}

TDictWrapper* TOpenedDicts::Find(int id) const {
  for (auto* w : Wrappers.Items<TDictWrapper>()) {
    if (w->Id == id) return w;
  }
  return nullptr;
}

int TOpenedDicts::OpenDict(const char* fileName, int active) {
  const char* name = fileName ? fileName : "";
  auto open = Callable(openDict);
  int id = open ? open(name) : 0;
  if (active == 0) {
    if (auto f = Callable(deactivateDict)) f(id);
  }
  Wrappers.Add(new TDictWrapper{id, active, name});
  return id;
}

int TOpenedDicts::CloseDict(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  if (auto f = Callable(closeDict)) f(id);
  Wrappers.Remove(w);
  delete w;
  return 1;
}

int TOpenedDicts::CloseAll() {
  auto f = Callable(closeDict);
  for (auto* w : Wrappers.Items<TDictWrapper>()) {
    if (f) f(w->Id);
    delete w;
  }
  Wrappers.Clear();
  return 1;
}

int TOpenedDicts::ActivateDict(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  auto f = Callable(activateDict);
  int r = f ? f(id) : 0;
  w->Active = 1;
  return r;
}

int TOpenedDicts::DeactivateDict(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  auto f = Callable(deactivateDict);
  int r = f ? f(id) : 0;
  w->Active = 0;
  return r;
}

int TOpenedDicts::IsActiveDict(int id) {
  if (!Find(id)) return 0;
  auto f = Callable(isActiveDict);
  return f ? f(id) : 0;
}

int TOpenedDicts::IncreasePriority(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  int i = Wrappers.IndexOf(w);
  if (i > 0) Wrappers.Move(i, i - 1);
  auto f = Callable(increaseDictPriority);
  return f ? f(id) : 0;
}

int TOpenedDicts::DecreasePriority(int id) {
  TDictWrapper* w = Find(id);
  if (!w) return 0;
  int i = Wrappers.IndexOf(w);
  if (i < Wrappers.Count() - 1) Wrappers.Move(i, i + 1);
  auto f = Callable(decreaseDictPriority);
  return f ? f(id) : 0;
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
  if (!Find(id)) return &kEmptyParams;
  auto f = Callable(fn);
  const NameValueTable* t = f ? f(id) : nullptr;
  return t ? TParams::From(t) : &kEmptyParams;
}

const TParams* TOpenedDicts::TableAt(Vellum::TReaderTableAt fn, int id, int n) {
  if (!Find(id)) return &kEmptyParams;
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
  if (!Find(id)) return 0;
  auto f = Callable(getIndexCount);
  return f ? f(id) : 0;
}

int TOpenedDicts::GetSourceCount(int id) {
  if (!Find(id)) return 0;
  auto f = Callable(getSourceCount);
  return f ? f(id) : 0;
}

TRecordSet* TOpenedDicts::QueryLimited(const char* key, int limit) {
  auto f = Callable(queryLimited);
  return f ? TRecordSet::From(f(key ? key : "", limit)) : nullptr;
}

int TOpenedDicts::FreeRecordSet(TRecordSet* set) {
  auto f = Callable(freeRecordSet);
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
