/*
 * Keeps a process-wide map from module handles to resource sources, which it does not own.
 * Registering a null source removes the entry, and a null or unknown handle finds null.
 */
#include "framework/module_resources.h"

#include <dlfcn.h>

#include <map>

#include "framework/uires_resources.h"
#include "uires/uires.h"

namespace framework {

namespace {

std::map<void*, const ResourceSource*>& Registry() {
  static UiresResources uiresResources;
  // Built at first use, so registering during static initialisation works too. The source is
  // declared before the map and therefore outlives it.
  static std::map<void*, const ResourceSource*> registry{{ORVLYXRC_GetInstanceHandle(), &uiresResources}};
  return registry;
}

}  // namespace

void RegisterModuleResources(void* module, const ResourceSource* source) {
  if (module == nullptr) return;
  if (source == nullptr) {
    Registry().erase(module);
    return;
  }
  Registry()[module] = source;
}

void UnregisterModuleResources(void* module) { Registry().erase(module); }

const ResourceSource* ModuleResources(void* module) {
  if (module == nullptr) return nullptr;
  const auto& registry = Registry();
  const auto it = registry.find(module);
  return it == registry.end() ? nullptr : it->second;
}

void* ModuleHandleOf(const void* address) {
  Dl_info info{};
  // The load base is the same for all addresses within one shared object. An address that belongs
  // to none is returned as it is.
  if (address && dladdr(address, &info) != 0 && info.dli_fbase != nullptr) return info.dli_fbase;
  return const_cast<void*>(address);
}

}  // namespace framework
