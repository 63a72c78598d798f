#pragma once

// The base of every settings object: while it lives, it is listed in one
// process-wide registry. The GUI thread and the laser monitor thread make and
// drop such objects at the same time, so the registry is guarded.

#include <cstddef>

#include "orv/export.h"

class ORV_EXPORT CINIManager {
 public:
  CINIManager();
  virtual ~CINIManager();
  CINIManager(const CINIManager&) = delete;
  CINIManager& operator=(const CINIManager&) = delete;

  static bool IsLive(const CINIManager* object);
  static size_t LiveCount();
};
