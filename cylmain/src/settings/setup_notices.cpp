/*
 * Shows setup and settings problems to the user as warnings, and shows nothing when there is none
 * to report.
 */
#include "cylmain/settings/setup_notices.h"

#include <string>
#include <vector>

#include "faultbook/faultbook.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

void ShowSetupFileNotice() {
  const std::string notice = rigsetup::TakeStartupNotice();
  if (!notice.empty()) faultbook::ShowText(faultbook::MessageKind::Warning, notice, "", MB_OK);
}

void ReportUnsavedValues() {
  std::vector<std::string> values = rigsetup::TakeUnsavedValues();
  // Both lists go into one box, setup values first, so the user has a single message to confirm.
  for (std::string& value : winsys::TakeUnsavedProfileValues()) values.push_back(std::move(value));
  if (values.empty()) return;
  std::string text = "These values could not be saved in the data folder; they hold until the program ends:";
  for (const std::string& value : values) text += "\n" + value;
  faultbook::ShowText(faultbook::MessageKind::Warning, text, "", MB_OK);
}
