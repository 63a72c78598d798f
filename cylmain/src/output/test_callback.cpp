/*
 * Turns an engine message, a code with one double, into a call on the object behind the context
 * value. TestCallback resolves the context, serves the calibration code itself and leaves the rest
 * to ToPage; both answer 1 for a message delivered and 0 for one with no taker.
 */
#include "burnjob/burnjob.h"
#include "cylmain/output/callback_context.h"
#include "orv/convert.h"
#include "toolpad/toolpad.h"

CCallbackContext::~CCallbackContext() = default;

namespace {

int ToPage(IEngraveProgress* page, WORD code, double value) {
  if (!page) return 0;
  switch (code) {
    case GUIMSG_CURRENTFILE: page->ShowCurrentFile(orv::ToInt<int>(value)); return 1;
    case GUIMSG_HEADPOSITION: page->SetHeadPosition(value); return 1;
    case GUIMSG_ROWSDONE: page->ShowRowsDone(orv::ToInt<DWORD>(value)); return 1;
    case GUIMSG_ROWSTOTAL: page->SetRowsTotal(orv::ToInt<DWORD>(value)); return 1;
    case GUIMSG_ERROR: page->OnEngineMessage(orv::ToInt<DWORD>(value)); return 1;
    case GUIMSG_PAUSEENABLE: page->EnablePauseButton(orv::ToInt<int>(value) != 0); return 1;
    case GUIMSG_CONTINUEENABLE: page->EnableContinueButton(orv::ToInt<int>(value) != 0); return 1;
    default: return 0;
  }
}

}  // namespace

extern "C" int TestCallback(WORD code, double value, DWORD_PTR context) {
  CCallbackContext* target = CallbackTargetOf(context);
  if (!target) return 0;
  if (code == GUIMSG_HEADCALIBRATED) {
    auto* tools = dynamic_cast<IHeadCalibrationTarget*>(target);
    if (!tools) return 0;
    tools->SetCalibrationSteps(orv::ToInt<DWORD>(value), TRUE);
    return 1;
  }
  // A target that is not a progress page casts to null, which ToPage answers with 0.
  return ToPage(dynamic_cast<IEngraveProgress*>(target), code, value);
}
