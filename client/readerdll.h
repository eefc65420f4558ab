// Vellum::TReaderDll: the programs' binding of the Reader library.
//
// Constructed empty; Load binds the parameter interface and one slot per Reader
// export. The shipped Reader lacks addMetadataSearchIndex, addPrimarySearchIndex,
// removeMetadataSearchIndex, removePrimarySearchIndex and setHandler: those slots stay
// null. Record sets, results and name/value tables are the shapes of vellum/records.h.
#pragma once

#include "modframe/dll.h"
#include "vellum/records.h"

namespace Vellum {

using TReaderInit = int (*)(const char* keyscanFile);
using TReaderDeinit = int (*)();
using TReaderOpenDict = int (*)(const char* fileName);
using TReaderIdFn = int (*)(int id);                // closeDict, isActiveDict, ...
using TReaderIdIntFn = int (*)(int id, int value);  // setDictPriority, addSearchIndex
using TReaderIntFn = int (*)(int number);           // addSearchIndexAll, ...
using TReaderQuery = RecordSet* (*)(const char* prefix);
using TReaderQueryLimited = RecordSet* (*)(const char* prefix, int limit);
using TReaderFreeRecordSet = int (*)(RecordSet* set);
using TReaderRead = ReadResult* (*)(const char* key);
using TReaderFreeResult = int (*)(ReadResult* result);
using TReaderTable = const NameValueTable* (*)(int id);
using TReaderTableAt = const NameValueTable* (*)(int id, int number);

class TReaderDll : public TDll {
 public:
  TReaderDll() = default;
  ~TReaderDll() override;

  // Loads fileName, binds the parameter interface, then every name below that the
  // library exports. 1 loaded, 0 not (no slot touched then).
  int Load(const char* fileName) override;

  TReaderInit init = nullptr;
  TReaderDeinit deinit = nullptr;
  TReaderOpenDict openDict = nullptr;
  TReaderIdFn closeDict = nullptr;
  TReaderIdFn isActiveDict = nullptr;
  TReaderIdFn activateDict = nullptr;
  TReaderIdFn deactivateDict = nullptr;
  TReaderIdFn getDictPriority = nullptr;
  TReaderIdIntFn setDictPriority = nullptr;
  TReaderIdFn increaseDictPriority = nullptr;
  TReaderIdFn decreaseDictPriority = nullptr;
  TReaderIdIntFn addSearchIndex = nullptr;
  TReaderIdIntFn addMetadataSearchIndex = nullptr;
  TReaderIdIntFn addPrimarySearchIndex = nullptr;
  TReaderIntFn addSearchIndexAll = nullptr;
  TReaderIdIntFn removeSearchIndex = nullptr;
  TReaderIdIntFn removeMetadataSearchIndex = nullptr;
  TReaderIdIntFn removePrimarySearchIndex = nullptr;
  TReaderIntFn removeSearchIndexAll = nullptr;
  TReaderQuery query = nullptr;
  TReaderQueryLimited queryLimited = nullptr;
  TReaderFreeRecordSet freeRecordSet = nullptr;
  TReaderRead read = nullptr;
  TReaderFreeResult freeResult = nullptr;
  TReaderTable getDictInfo = nullptr;
  TReaderTable getDictOptions = nullptr;
  TReaderTable getDictStatistics = nullptr;
  TReaderIdFn getIndexCount = nullptr;
  TReaderTableAt getIndexInfo = nullptr;
  TReaderIdFn getSourceCount = nullptr;
  TReaderTableAt getSourceInfo = nullptr;
};

}  // namespace Vellum
