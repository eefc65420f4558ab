// What happens when the library is attached to a process and detached from it.
#include "keyscan/registry.h"
#include "modframe/errorlog.h"
#include "modframe/params.h"

namespace keyscan {
namespace {

int onCaseSensitiveSearch(const char* name, const void*, int) {
  caseSensitiveFlag() = modframe::params().getInt(name);
  return caseSensitiveFlag();
}

TKeyscansList* g_registry = nullptr;

struct Attachment {
  Attachment() {
    // Touch the log and the parameters first so that they outlive this object.
    modframe::errorLog();
    modframe::params().setHandler("Keyscan.caseSensitiveSearch", onCaseSensitiveSearch);
    if (!g_registry) g_registry = new TKeyscansList();
  }
  ~Attachment() {
    delete g_registry;
    g_registry = nullptr;
    modframe::errorLog().flush();
  }
};

Attachment g_attachment;

}  // namespace

TKeyscansList* registry() { return g_registry; }

}  // namespace keyscan
