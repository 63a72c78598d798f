/*
 * Checks the module's dialog templates and its bitmap as plain data, without opening a window. One
 * test reaches them through the module handle, the other two through ModuleResources() directly.
 * The table test looks controls up by dialog and id with FindControl, while the layout test walks
 * each control array by index. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <string>

#include "framework/module_resources.h"
#include "orv/wintypes.h"
#include "resources/pickwin_module.h"
#include "resources/resource_ids.h"

namespace {

using namespace pickwin;
using uires::ControlKind;

// The dialog is part of the key because IDC_PATH_LIST, IDOK and IDCANCEL occur in both dialogs.
struct Expected {
  int dialog;
  int id;
  ControlKind kind;
  const char* text;  // nullptr: not checked
};

// Returns the first control with this id, or null. The result points into the template's own
// array, so it is good only as long as the template is.
const uires::ControlTemplate* FindControl(const uires::DialogTemplate& dialog, int id) {
  for (size_t i = 0; i < dialog.controlCount; ++i)
    if (dialog.controls[i].id == id) return &dialog.controls[i];
  return nullptr;
}

TEST(PickwinResources, DialogsAreRegisteredUnderTheModuleHandle) {
  const framework::ResourceSource* source = framework::ModuleResources(ModuleHandle());
  ASSERT_NE(source, nullptr);
  // 344 and 2340 are only checked for being there; their controls and layout are not looked at in
  // these tests.
  for (int id : {IDD_ADD_FILES, IDD_SEEK_PATH, 344, 2340}) EXPECT_NE(source->FindDialog(id), nullptr) << id;
  const uires::BitmapResource* bitmap = source->FindBitmap(IDB_ADD_FILES);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_GT(bitmap->width, 0);
  // Three bytes per pixel, with each row padded to a multiple of four: a width of 10 needs 30
  // bytes and takes (30 + 3) & ~3 = 32.
  EXPECT_EQ(bitmap->pixels.size(), static_cast<size_t>((bitmap->width * 3 + 3) & ~3) * bitmap->height);
  EXPECT_EQ(std::string(source->FindDialog(IDD_ADD_FILES)->caption), "Choose pattern");
  EXPECT_EQ(std::string(source->FindDialog(IDD_SEEK_PATH)->caption), "Pattern path");
}

TEST(PickwinResources, ControlsCarryTheirIdsKindsAndTexts) {
  // The ampersands belong to the stored text and mark the access key, so moving one to another
  // letter fails the comparison too.
  const Expected table[] = {
      {IDD_ADD_FILES, IDC_EXTENSION_LIST, ControlKind::Custom, nullptr},
      {IDD_ADD_FILES, IDC_NAME_FILTER, ControlKind::Edit, nullptr},
      {IDD_ADD_FILES, IDC_FOUND_FILES, ControlKind::ListBox, nullptr},
      {IDD_ADD_FILES, IDC_FOUND_PATH, ControlKind::StaticText, nullptr},
      {IDD_ADD_FILES, IDC_CHOSEN_FILES, ControlKind::ListBox, nullptr},
      {IDD_ADD_FILES, IDC_CHOSEN_PATH, ControlKind::StaticText, nullptr},
      {IDD_ADD_FILES, IDC_PATH_LIST, ControlKind::ListBox, nullptr},
      {IDD_ADD_FILES, IDC_PREVIEW, ControlKind::Custom, nullptr},
      {IDD_ADD_FILES, IDC_ADD_FILE, ControlKind::PushButton, "&Add >>"},
      {IDD_ADD_FILES, IDC_REPLACE_FILE, ControlKind::PushButton, "&Replace"},
      {IDD_ADD_FILES, IDC_REMOVE_FILE, ControlKind::PushButton, "<< Re&move"},
      {IDD_ADD_FILES, IDC_REMOVE_ALL_FILES, ControlKind::PushButton, "<< R&emove All"},
      {IDD_ADD_FILES, IDC_SEARCH_PATHS, ControlKind::PushButton, "&Search files in..."},
      {IDD_ADD_FILES, IDC_GENERATE_OVERVIEW, ControlKind::PushButton, "&Generate overview"},
      {IDD_ADD_FILES, IDOK, ControlKind::DefPushButton, "&OK"},
      {IDD_ADD_FILES, IDCANCEL, ControlKind::PushButton, "&Cancel"},
      {IDD_SEEK_PATH, IDC_PATH_EDIT, ControlKind::Edit, nullptr},
      {IDD_SEEK_PATH, IDC_PATH_LIST, ControlKind::ListBox, nullptr},
      {IDD_SEEK_PATH, IDC_ADD_PATH, ControlKind::PushButton, "&Add..."},
      {IDD_SEEK_PATH, IDC_REMOVE_PATH, ControlKind::PushButton, "&Remove"},
      {IDD_SEEK_PATH, IDOK, ControlKind::DefPushButton, "&OK"},
      {IDD_SEEK_PATH, IDCANCEL, ControlKind::PushButton, "&Cancel"},
  };
  const framework::ResourceSource& source = ModuleResources();
  for (const Expected& e : table) {
    const uires::DialogTemplate* dialog = source.FindDialog(e.dialog);
    ASSERT_NE(dialog, nullptr);
    const uires::ControlTemplate* control = FindControl(*dialog, e.id);
    // A missing control ends the whole test, since the lines below dereference it; a wrong kind or
    // text is only noted and the remaining rows are still checked.
    ASSERT_NE(control, nullptr) << e.dialog << "/" << e.id;
    EXPECT_EQ(control->kind, e.kind) << e.dialog << "/" << e.id;
    if (e.text) {
      EXPECT_STREQ(control->text, e.text) << e.dialog << "/" << e.id;
    }
  }
  // Kind Custom does not tell one custom control from another, so the class name is compared as
  // well. The loop above has shown that both controls exist, which makes it possible to
  // dereference the lookups here.
  EXPECT_STREQ(FindControl(*source.FindDialog(IDD_ADD_FILES), IDC_EXTENSION_LIST)->className, "CCheckList");
  EXPECT_STREQ(FindControl(*source.FindDialog(IDD_ADD_FILES), IDC_PREVIEW)->className, "CBitmapStatic");
}

// Every control lies inside its dialog, and no two controls that take input
// overlap (a hidden button under a list could not be reached).
TEST(PickwinResources, ControlsFitTheirDialogsWithoutOverlapping) {
  const framework::ResourceSource& source = ModuleResources();
  for (int id : {IDD_ADD_FILES, IDD_SEEK_PATH}) {
    const uires::DialogTemplate& dialog = *source.FindDialog(id);
    const QRect client(0, 0, dialog.cx, dialog.cy);
    for (size_t i = 0; i < dialog.controlCount; ++i) {
      const uires::ControlTemplate& a = dialog.controls[i];
      // QRect takes width and height, and its last column is x + width - 1. Controls that merely
      // touch do not intersect: one at x 0 with width 50 covers 0 to 49, and its neighbour may
      // start at 50.
      const QRect ra(a.rect.x, a.rect.y, a.rect.cx, a.rect.cy);
      EXPECT_TRUE(client.contains(ra)) << dialog.name << " control " << i;
      // Starting at i + 1 compares each pair once and no control with itself. The kind is not
      // looked at, so static texts must keep clear of the others too.
      for (size_t j = i + 1; j < dialog.controlCount; ++j) {
        const uires::ControlTemplate& b = dialog.controls[j];
        const QRect rb(b.rect.x, b.rect.y, b.rect.cx, b.rect.cy);
        EXPECT_FALSE(ra.intersects(rb)) << dialog.name << " controls " << i << " and " << j;
      }
    }
  }
}

}  // namespace
