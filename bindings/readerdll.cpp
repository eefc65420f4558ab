/*
 * Load goes through TDll, then binds the parameter slots and 31 Reader exports, each to the export
 * of its own name. Because a successful Load rewrites every slot, no address from an earlier
 * library survives. Close is TDll's own, which frees the library but leaves the slots as they are.
 */
#include "bindings/readerdll.h"

namespace Vellum {

TReaderDll::~TReaderDll() { Close(); }

int TReaderDll::Load(const char* fileName) {
  if (!TDll::Load(fileName)) return 0;
  // setHandler is one of the parameter slots bound here, which is why it stays null with the
  // shipped Reader.
  BindParamFunctions();
  VELLUM_BIND(init);
  VELLUM_BIND(deinit);
  VELLUM_BIND(openDict);
  VELLUM_BIND(closeDict);
  VELLUM_BIND(isActiveDict);
  VELLUM_BIND(activateDict);
  VELLUM_BIND(deactivateDict);
  VELLUM_BIND(getDictPriority);
  VELLUM_BIND(setDictPriority);
  VELLUM_BIND(increaseDictPriority);
  VELLUM_BIND(decreaseDictPriority);
  VELLUM_BIND(addSearchIndex);
  VELLUM_BIND(addMetadataSearchIndex);
  VELLUM_BIND(addPrimarySearchIndex);
  VELLUM_BIND(addSearchIndexAll);
  VELLUM_BIND(removeSearchIndex);
  VELLUM_BIND(removeMetadataSearchIndex);
  VELLUM_BIND(removePrimarySearchIndex);
  VELLUM_BIND(removeSearchIndexAll);
  VELLUM_BIND(query);
  VELLUM_BIND(queryLimited);
  VELLUM_BIND(freeRecordSet);
  VELLUM_BIND(read);
  VELLUM_BIND(freeResult);
  VELLUM_BIND(getDictInfo);
  VELLUM_BIND(getDictOptions);
  VELLUM_BIND(getDictStatistics);
  VELLUM_BIND(getIndexCount);
  VELLUM_BIND(getIndexInfo);
  VELLUM_BIND(getSourceCount);
  VELLUM_BIND(getSourceInfo);
  return 1;
}

}  // namespace Vellum
