/*
 * Keeps a process-wide set of the CINIManager objects that exist: the constructor enters the
 * object, the destructor removes it, and the static queries look at the set, all under one mutex.
 */
#include "cylmain/settings/ini_manager.h"

#include <mutex>
#include <unordered_set>

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_set<const CINIManager*> live;
};

// Never destroyed: settings objects of static duration may end after any
// other static object.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

CINIManager::CINIManager() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.live.insert(this);
}

CINIManager::~CINIManager() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.live.erase(this);
}

bool CINIManager::IsLive(const CINIManager* object) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // The pointer is only compared, never followed, so it may belong to an object already destroyed.
  return registry.live.count(object) != 0;
}

size_t CINIManager::LiveCount() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.live.size();
}
