#pragma once

// Which resource source belongs to which module handle, so that a record
// naming a module and a resource id (a bitmap of another library) finds it.
// The resource module's own tables are there from the start, under
// ORVLYXRC_GetInstanceHandle().

#include "framework/resource_source.h"
#include "orv/export.h"

namespace framework {

// Replaces an earlier source of the same module; the caller keeps ownership
// and keeps the source alive while it stays registered. Null handles are ignored.
ORV_EXPORT void RegisterModuleResources(void* module, const ResourceSource* source);
ORV_EXPORT void UnregisterModuleResources(void* module);
// nullptr for a module without a source.
ORV_EXPORT const ResourceSource* ModuleResources(void* module);

// The handle of the loaded module that holds address (its load address); the
// address itself when the loader cannot tell, which is still the module's own.
ORV_EXPORT void* ModuleHandleOf(const void* address);

}  // namespace framework
