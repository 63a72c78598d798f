#pragma once

// Building blocks of the dialog tables and the templates each group file holds.

#include <cstddef>
#include <cstdint>

#include "uires/resource_ids.h"
#include "uires/resource_types.h"

namespace uires::tables {

using K = ControlKind;

constexpr ControlTemplate Ctl(int id, ControlKind kind, uint32_t styles, const char* text,
                              int x, int y, int cx, int cy) {
  return {id, kind, styles, text,
          {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(cx),
           static_cast<int16_t>(cy)},
          nullptr};
}

template <size_t N>
constexpr DialogTemplate Dialog(int id, const char* name, const char* caption, uint32_t styles,
                                int cx, int cy, const char* fontName, int fontSize,
                                const ControlTemplate (&controls)[N]) {
  return {id, name, caption, styles, static_cast<int16_t>(cx), static_cast<int16_t>(cy),
          fontName, fontSize, controls, N};
}

// view_forms.cpp: the forms of the main window's views.
extern const DialogTemplate kScreenForm;
extern const DialogTemplate kPreviewForm;
extern const DialogTemplate kGraphForm;
extern const DialogTemplate kDataForm;

// output_pages.cpp: the pages of the Output sheet.
extern const DialogTemplate kEngravePage;
extern const DialogTemplate kCalibrationPage;
extern const DialogTemplate kBeamCorrectionPage;

// machine_dialogs.cpp: the machine display, the laser history and the head tools.
extern const DialogTemplate kHistoryDialog;
extern const DialogTemplate kDisplayDialog;
extern const DialogTemplate kExposingHeadToolsDialog;
extern const DialogTemplate kPowerRecoveryDialog;

}  // namespace uires::tables
