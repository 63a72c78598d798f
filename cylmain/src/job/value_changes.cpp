/*
 * Reports which of the form's values differ from an earlier moment. The constructor keeps the
 * shown text of the listed parameters for each file; Text looks the files up by ID, formats the
 * same parameters again and names the pairs that differ. Both sides go through ShownText, so they
 * can be compared as plain strings.
 */
#include "cylmain/job/value_changes.h"

#include <cstdlib>

#include "cylmain/job/data_manager.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/job/parameter.h"
#include "cylmain/job/parameter_report.h"
#include "orv/filename.h"

namespace {

constexpr WORD kSpeedId = 309;
constexpr WORD kEndlessId = 334;
// The form's number fields and its Endless check box.
constexpr WORD kShownIds[] = {300, 301, 303, 304, 305, 306, 307, kSpeedId, 330, 331, 333, kEndlessId, 335};

// As the form shows it, with its unit.
std::string ShownText(CEngrDataTrans& file, WORD id) {
  CParameter* parameter = file.GetParameterObject(id);
  // A check box has no number to show, so its value becomes a word: zero is off, everything else
  // on.
  if (id == kEndlessId) return parameter->GetValue() != 0.0 ? "on" : "off";
  std::string text;
  parameter->GetText(text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::string unit = parameter->UnitText();
  return unit.empty() ? text : text + " " + unit;
}

}  // namespace

CValueChanges::CValueChanges(CEngrDoc* doc) {
  CDataManager* manager = doc ? doc->DataManagerIfAny() : nullptr;
  if (!manager) return;
  for (auto it = manager->GetHeadPosition(); it != manager->EndPosition();) {
    CEngrDataTrans* file = manager->GetNext(it);
    Before before{file->GetFileID(), {}};
    for (WORD id : kShownIds) before.texts.emplace_back(id, ShownText(*file, id));
    m_Before.push_back(std::move(before));
  }
}

std::string CValueChanges::Text(CEngrDoc* doc) const {
  CDataManager* manager = doc ? doc->DataManagerIfAny() : nullptr;
  if (!manager) return "";
  std::string text;
  for (const Before& before : m_Before) {
    CEngrDataTrans* file = manager->FindFile(before.fileId);
    if (!file) continue;
    const std::string name = CFileName(file->GetPatternPath().c_str(), TRUE).GetFileName();
    for (const auto& [id, was] : before.texts) {
      const std::string now = ShownText(*file, id);
      if (now == was) continue;
      // atof stops at the unit, so "12.5 mm" against "10 mm" compares 12.5 with 10. Only a lowered
      // speed is called cut; a raised one became its new value.
      const bool cut = id == kSpeedId && std::atof(now.c_str()) < std::atof(was.c_str());
      if (!text.empty()) text += "; ";
      text += name + ": " + ParameterName(file->GetParameterObject(id)->GetIndex()) + " " + was +
              (cut ? " was cut to " : " became ") + now;
    }
  }
  return text;
}
