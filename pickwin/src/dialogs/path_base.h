#pragma once

#include <functional>

#include "orv/pickwin_records.h"

// What both file dialogs share: the caller's record.
class CPathBase {
 public:
  explicit CPathBase(ADDFILESPARAMS* record) : m_pRecord(record) {}
  ADDFILESPARAMS* Record() const { return m_pRecord; }

 protected:
  ~CPathBase() = default;
  ADDFILESPARAMS* m_pRecord;
};

namespace pickwin {

// Runs a handler so that nothing it throws reaches the event loop: memory
// shortage is shown as error 5, anything else logged with where it happened.
void RunHandler(const char* where, const std::function<void()>& handler);

}  // namespace pickwin
