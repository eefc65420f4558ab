/*
 * Binds the Reader library's exports to the function-pointer slots of TReaderDll once the base
 * TDll has loaded the file. The parameter interface is bound first, then one slot per export.
 * Close runs when the object is destroyed.
 */
#include "client/readerdll.h"

namespace Vellum {

TReaderDll::~TReaderDll() { Close(); }

int TReaderDll::Load(const char* fileName) {
  // If the base load fails, the method returns 0 before any BindTo call, so every slot keeps its
  // previous value.
  if (!TDll::Load(fileName)) return 0;
  BindParamFunctions();
  BindTo(init, "init");
  BindTo(deinit, "deinit");
  BindTo(openDict, "openDict");
  BindTo(closeDict, "closeDict");
  BindTo(isActiveDict, "isActiveDict");
  BindTo(activateDict, "activateDict");
  BindTo(deactivateDict, "deactivateDict");
  BindTo(getDictPriority, "getDictPriority");
  BindTo(setDictPriority, "setDictPriority");
  BindTo(increaseDictPriority, "increaseDictPriority");
  BindTo(decreaseDictPriority, "decreaseDictPriority");
  BindTo(addSearchIndex, "addSearchIndex");
  BindTo(addMetadataSearchIndex, "addMetadataSearchIndex");
  BindTo(addPrimarySearchIndex, "addPrimarySearchIndex");
  BindTo(addSearchIndexAll, "addSearchIndexAll");
  BindTo(removeSearchIndex, "removeSearchIndex");
  BindTo(removeMetadataSearchIndex, "removeMetadataSearchIndex");
  BindTo(removePrimarySearchIndex, "removePrimarySearchIndex");
  BindTo(removeSearchIndexAll, "removeSearchIndexAll");
  BindTo(query, "query");
  BindTo(queryLimited, "queryLimited");
  BindTo(freeRecordSet, "freeRecordSet");
  BindTo(read, "read");
  BindTo(freeResult, "freeResult");
  BindTo(getDictInfo, "getDictInfo");
  BindTo(getDictOptions, "getDictOptions");
  BindTo(getDictStatistics, "getDictStatistics");
  BindTo(getIndexCount, "getIndexCount");
  BindTo(getIndexInfo, "getIndexInfo");
  BindTo(getSourceCount, "getSourceCount");
  BindTo(getSourceInfo, "getSourceInfo");
  // The result of BindTo is never checked, so 1 only means the file loaded. Callers must test each
  // slot for null before calling through it.
  return 1;
}

}  // namespace Vellum
