/*
 * Runs the long picture operations of the imaging library under a progress dialog and works out
 * the resolution in dpi. The status callback set in the constructor ties the two together: it
 * moves the dialog on and answers with the cancel flag, which the dialog sets through OnCancel.
 * Nothing here clears that flag, so one cancel stops the running operation and refuses the later
 * ones.
 */
#include "foreign/orv_bitmap.h"

#include "faultbook/faultbook.h"
#include "progressbox/progressbox.h"

namespace {
constexpr unsigned short kTagXResolution = 282, kTagYResolution = 283, kTagResolutionUnit = 296;
constexpr double kInchPerMm = 0.03937007874015748;

void OnCancel(DWORD_PTR data) { *reinterpret_cast<unsigned char*>(data) = 1; }
}  // namespace

LORVBitmapBase::LORVBitmapBase() {
  SetStatusCallback([this](int percent) {
    PROGRESS_CurrentValueEx(percent);
    return m_bCancelled ? imaging::kCancelled : imaging::kSuccess;
  });
}

LORVBitmapBase::~LORVBitmapBase() = default;

template <typename Operation>
int LORVBitmapBase::WithProgress(const char* text, Operation operation) {
  m_progressText = text;
  // Once cancelled, the bitmap does no more work.
  if (m_bCancelled) return imaging::kCancelled;
  PROGRESS_InitWithCancel(text, 0, 100);
  // The member's address travels as callback data, so OnCancel sets the flag of this very bitmap.
  PROGRESS_SetCancelCallback(OnCancel, reinterpret_cast<DWORD_PTR>(&m_bCancelled));
  const int result = operation();
  PROGRESS_DeleteDlg();
  return result;
}

int LORVBitmapBase::GrayScale() {
  return WithProgress("Reducing to grayscale...", [this] { return imaging::Bitmap::GrayScale(); });
}
int LORVBitmapBase::Flip() {
  return WithProgress("Flipping vertically...", [this] { return imaging::Bitmap::Flip(); });
}
int LORVBitmapBase::Reverse() {
  return WithProgress("Flipping horizontally...", [this] { return imaging::Bitmap::Reverse(); });
}
int LORVBitmapBase::Rotate(int angle) {
  return WithProgress("Rotating...", [this, angle] { return imaging::Bitmap::Rotate(angle); });
}

double LORVBitmapBase::Resolution(bool x) const {
  const char* axis = x ? "X" : "Y";
  double value = 0, unit = 0;
  // Both the axis tag and the unit tag must be readable; otherwise the library's figures below are
  // used.
  if (imaging::IsTiffFormat(m_info.format) && imaging::ReadTiffNumber(m_path, x ? kTagXResolution : kTagYResolution, value) &&
      imaging::ReadTiffNumber(m_path, kTagResolutionUnit, unit)) {
    // Unit 3 is per centimetre, any other unit counts as per inch. 300 per inch gives 11.81 per mm
    // and 300 dpi again; anything below 1 per mm is raised to 25.4 dpi.
    double perMm = unit == 3 ? value * 0.1 : value * kInchPerMm;
    if (perMm < 1.0) perMm = 1.0;
    const double dpi = perMm * 25.4;
    ORVERROR_WriteToLOGFile("LORVBitmapBase::Get%sResolution() %3.2lf dpi %sResolution, unit %2.2lf (=%s) \n", axis, dpi,
                            axis, unit, unit == 3 ? "p/mm" : "dpi");
    return dpi;
  }
  // Before the image is loaded the file's own figure stands for it.
  const double dpi = IsAllocated() ? (x ? XResolution() : YResolution()) : (x ? m_info.xdpi : m_info.ydpi);
  ORVERROR_WriteToLOGFile("LORVBitmapBase::Get%sResolution() %3.2lf dpi %sResolution \n", axis, dpi, axis);
  return dpi;
}
