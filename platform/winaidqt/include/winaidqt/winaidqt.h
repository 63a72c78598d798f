#pragma once

// Window helpers that need the window system: the About box, the sunken 3-D
// frame the owner-drawn controls put around their picture, and the help id of
// the control under a point of a view.

#include <cstddef>

#include "orv/export.h"

class QDialog;
class QPainter;
class QRect;
class QWidget;
using HWND = struct HWND__*;

// What the About box shows; texts need not be terminated inside their field.
struct SABOUTINFO {
  char szProduct[40];
  char szTitle[80];
  char szRevision[110];
};
static_assert(sizeof(SABOUTINFO) == 230);
static_assert(offsetof(SABOUTINFO, szTitle) == 40 && offsetof(SABOUTINFO, szRevision) == 120);

// Help ids of controls: this base plus the control id.
constexpr int HELP_ID_CONTROL_BASE = 0x50000;

// Shows the About box modally over parent (null: no parent). Nothing for a
// null record.
ORV_EXPORT void HELPER_AboutDialog(HWND parent, const SABOUTINFO* info);

// Sunken frame just inside rect: shadow on the top and left, light on the
// bottom and right, two pixels wide.
ORV_EXPORT void HELPER_Draw3DFrame(QPainter& painter, const QRect& rect);

// The help id of the innermost control with an id at x, y (view coordinates),
// 0 when there is none, the point is outside or the handle is stale.
ORV_EXPORT int HELPER_GetHelpIDFromChild(HWND view, int x, int y);

namespace winaidqt {
// The About box unshown, for the caller to run or picture.
ORV_EXPORT QDialog* CreateAboutDialog(QWidget* parent, const SABOUTINFO& info);
}  // namespace winaidqt
