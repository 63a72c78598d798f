#pragma once

// The names of one file of the job. An own-format file is opened as it is.
// A foreign picture is opened through a companion pattern file that lives in
// a private folder of the data folder (with its "~" twin), never beside the
// picture, so a user's file of the same name is never touched.

#include <string>

#include "orv/export.h"
#include "orv/filename.h"
#include "orv/wintypes.h"

class ORV_EXPORT CFileNameSet {
 public:
  explicit CFileNameSet(WORD kind = 0) : m_wKind(kind) {}
  ~CFileNameSet();
  CFileNameSet(const CFileNameSet&) = delete;
  CFileNameSet& operator=(const CFileNameSet&) = delete;

  // FALSE when the companion could not be made (the names are then empty).
  BOOL Create(const char* path);
  // Deletes the companion, its twin and their folder (own formats: nothing).
  void RemoveCompanion();

  CFileName m_Source{TRUE};
  CFileName m_Pattern{TRUE};
  CFileName m_Temp{TRUE};
  // What the operator is told after Create: a picture whose resolution no
  // pattern takes engraves at the nearest one; empty otherwise.
  std::string m_ResolutionNote;
  BOOL m_bReady = 0;
  BOOL m_bCompanion = 1;
  WORD m_wKind;

 private:
  std::string companionFolder_;
};
