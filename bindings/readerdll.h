// Vellum::TReaderDll: the programs' binding of the Reader library.
//
// Constructed empty; Load binds the parameter interface and one slot per Reader
// export. The shipped Reader lacks addMetadataSearchIndex, addPrimarySearchIndex,
// removeMetadataSearchIndex, removePrimarySearchIndex and setHandler: those slots stay
// null. Record sets, results and name/value tables are the shapes of vellum/records.h.
#pragma once

#include "bindings/dll.h"
#include "vellum/reader.h"

namespace Vellum {

// The two shapes of Reader's metadata tables.
using TReaderTable = decltype(&::getDictInfo);
using TReaderTableAt = decltype(&::getIndexInfo);

class TReaderDll : public TDll {
 public:
  TReaderDll() = default;
  ~TReaderDll() override;

  // Loads fileName, binds the parameter interface, then every name below that the
  // library exports. 1 loaded, 0 not (no slot touched then).
  int Load(const char* fileName) override;

  decltype(&::init) init = nullptr;
  decltype(&::deinit) deinit = nullptr;
  decltype(&::openDict) openDict = nullptr;
  decltype(&::closeDict) closeDict = nullptr;
  decltype(&::isActiveDict) isActiveDict = nullptr;
  decltype(&::activateDict) activateDict = nullptr;
  decltype(&::deactivateDict) deactivateDict = nullptr;
  decltype(&::getDictPriority) getDictPriority = nullptr;
  decltype(&::setDictPriority) setDictPriority = nullptr;
  decltype(&::increaseDictPriority) increaseDictPriority = nullptr;
  decltype(&::decreaseDictPriority) decreaseDictPriority = nullptr;
  ReaderAddSearchIndex addSearchIndex = nullptr;
  ReaderAddSearchIndex addMetadataSearchIndex = nullptr;
  ReaderAddSearchIndex addPrimarySearchIndex = nullptr;
  decltype(&::addSearchIndexAll) addSearchIndexAll = nullptr;
  ReaderRemoveSearchIndex removeSearchIndex = nullptr;
  ReaderRemoveSearchIndex removeMetadataSearchIndex = nullptr;
  ReaderRemoveSearchIndex removePrimarySearchIndex = nullptr;
  decltype(&::removeSearchIndexAll) removeSearchIndexAll = nullptr;
  decltype(&::query) query = nullptr;
  decltype(&::queryLimited) queryLimited = nullptr;
  decltype(&::freeRecordSet) freeRecordSet = nullptr;
  ReaderRead read = nullptr;
  decltype(&::freeResult) freeResult = nullptr;
  decltype(&::getDictInfo) getDictInfo = nullptr;
  decltype(&::getDictOptions) getDictOptions = nullptr;
  decltype(&::getDictStatistics) getDictStatistics = nullptr;
  decltype(&::getIndexCount) getIndexCount = nullptr;
  decltype(&::getIndexInfo) getIndexInfo = nullptr;
  decltype(&::getSourceCount) getSourceCount = nullptr;
  decltype(&::getSourceInfo) getSourceInfo = nullptr;
};

}  // namespace Vellum
