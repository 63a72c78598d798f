/*
 * Tells which files show another speed after a run than before it. The constructor notes the speed
 * text of each file, and Text, called later on the same document, reads the texts again and joins
 * the differences with semicolons. Files are matched by ID, so one that has gone in between is
 * passed over.
 */
#include "cylmain/job/run_changes.h"

#include "cylmain/job/data_manager.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/job/parameter.h"
#include "orv/filename.h"

namespace {

constexpr WORD kSpeedId = 309;

// As the form shows it.
std::string SpeedText(CEngrDataTrans& file) {
  std::string text;
  file.GetParameterObject(kSpeedId)->GetText(text);
  return text;
}

}  // namespace

CRunChanges::CRunChanges(CEngrDoc* doc) {
  CDataManager* manager = doc ? doc->DataManagerIfAny() : nullptr;
  if (!manager) return;
  for (auto it = manager->GetHeadPosition(); it != manager->EndPosition();) {
    CEngrDataTrans* file = manager->GetNext(it);
    m_Before.push_back({file->GetFileID(), SpeedText(*file)});
  }
}

std::string CRunChanges::Text(CEngrDoc* doc) const {
  CDataManager* manager = doc ? doc->DataManagerIfAny() : nullptr;
  if (!manager) return "";
  std::string text;
  for (const Before& before : m_Before) {
    CEngrDataTrans* file = manager->FindFile(before.fileId);
    if (!file) continue;
    const std::string now = SpeedText(*file);
    // The shown texts are compared, not the numbers behind them, so a change too small for the
    // displayed digits goes unreported.
    if (now == before.speed) continue;
    const std::string unit = " " + file->GetParameterObject(kSpeedId)->UnitText();
    if (!text.empty()) text += "; ";
    text += CFileName(file->GetPatternPath().c_str(), TRUE).GetFileName() + ": Speed " + before.speed + unit +
            " was cut to " + now + unit;
  }
  return text;
}
