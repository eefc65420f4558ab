// TOpenedDicts: the programs' one gateway to Reader, and their list of opened
// dictionaries in the program's order (opening order, changed only by
// IncreasePriority and DecreasePriority, which move Reader's priority in the same
// step: Reader is asked once and answers for the move; when dictionaries closed
// earlier stand between the two in Reader's list, Reader is asked again until it has
// them in the same order).
//
// Every method that takes an id looks for its wrapper first; without one it returns
// 0, an empty string or an empty TParams and does not call Reader. A Reader function
// that is not bound (Reader not loaded, or lacking that export) is never called
// either: the method then answers as for an unknown id (0, null, empty TParams).
#pragma once

#include <string>

#include "bindings/readerdll.h"
#include "client/views.h"
#include "client/wlist.h"

struct TDictWrapper {
  int Id = 0;            // what Reader's openDict returned
  int Active = 0;        // as last given by the program; non-zero means active
  std::string FileName;  // exactly as passed to OpenDict
  // A dictionary on a DICT server (FileName its dict:// address): Reader never hears
  // of it; the id is this object's own, above any Reader gives.
  bool Remote = false;
  std::string Description;  // a remote one's, as its server describes it once asked
};

class TOpenedDicts : public Vellum::TReaderDll {
 public:
  TOpenedDicts() = default;
  // CloseAll(), then the library is closed. Reader's deinit is never called.
  ~TOpenedDicts() override;

  // CloseAll(); Load(readerFile); init(keyscanFile). 0 when the module did not load,
  // else init's result (0 = failure).
  int Open(const char* readerFile, const char* keyscanFile);

  int Count() const { return Wrappers.Count(); }
  TDictWrapper* Find(int id) const;
  TDictWrapper* WrapperAt(int i) const { return static_cast<TDictWrapper*>(Wrappers.At(i)); }

  // openDict(fileName), deactivateDict(newId) when active is 0, and a wrapper appended
  // whatever openDict returned. Returns the new id.
  int OpenDict(const char* fileName, int active);
  // A dictionary on a DICT server, kept in the list beside Reader's: address is
  // written back as it came. Returns the new id (kRemoteIdBase and above).
  int OpenRemote(const char* address, int active);
  static constexpr int kRemoteIdBase = 1 << 24;
  // Whether OpenDictionaryFile takes a dict:// name as a server's dictionary (Lexaro)
  // or hands it to Reader like any file name, which then fails to open (Glancer).
  bool AcceptsRemote = false;

  int CloseDict(int id);
  int CloseAll();
  int ActivateDict(int id);
  int DeactivateDict(int id);
  int IsActiveDict(int id);
  int IncreasePriority(int id);
  int DecreasePriority(int id);
  int AddSearchIndexAll(int n);
  int RemoveSearchIndexAll(int n);
  std::string GetDictFileName(int id) const;

  // Reader's tables, owned by Reader; for an unknown id (or a dictionary Reader no
  // longer describes) a shared empty TParams. Never null; never freed by the caller.
  const TParams* GetDictInfo(int id);
  const TParams* GetDictOptions(int id);
  const TParams* GetDictStatistics(int id);
  int GetIndexCount(int id);
  int GetSourceCount(int id);
  const TParams* GetIndexInfo(int id, int n);
  const TParams* GetSourceInfo(int id, int n);

  // A null key is passed as "". The answer belongs to the caller until given back.
  TRecordSet* QueryLimited(const char* key, int limit);
  int FreeRecordSet(TRecordSet* set);
  TResult* Read(const char* key);
  int FreeResult(TResult* result);

  TWList Wrappers;  // TDictWrapper*, owned through this object

 private:
  int nextRemoteId_ = kRemoteIdBase;
  TDictWrapper* FindRemote(int id) const {
    TDictWrapper* w = Find(id);
    return w && w->Remote ? w : nullptr;
  }
  template <typename F>
  F Callable(F slot) const {
    return Loaded ? slot : nullptr;
  }
  void KeepInStep(int id, const TDictWrapper* passed, bool forward);
  const TParams* Table(Vellum::TReaderTable fn, int id);
  const TParams* TableAt(Vellum::TReaderTableAt fn, int id, int n);
};
