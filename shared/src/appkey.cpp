/*
 * Sets the registry key only while none is set; null or empty clears it.
 */
#include "orv/appkey.h"

#include "winsys/winsys.h"

void SetAppRegistryKey(const char* key) {
  if (!IsRegistryKeySupported()) return;
  if (!key || !*key) {
    winsys::SetRegistryKey("");
    return;
  }
  if (winsys::GetRegistryKey().empty()) winsys::SetRegistryKey(key);
}
