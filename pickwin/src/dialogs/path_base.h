#pragma once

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
