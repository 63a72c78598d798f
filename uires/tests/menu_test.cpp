/*
 * Pins the main menu, the accelerator table and the toolbar, which are tied together by shared
 * command ids. Each test reads its template once and compares it entry by entry with a literal
 * list, so order counts as much as content. Changing a command means updating each list that holds
 * its id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uires/uires.h"

namespace {

using namespace uires;

TEST(uiresMainMenu, SixPopupsInOrderWithHelpRightJustified) {
  const MenuTemplate& menu = MainMenu();
  EXPECT_EQ(menu.id, IDR_MAINFRAME);
  const char* const names[] = {"&File", "&Edit", "&Output", "&Utilities", "&View", "&Help"};
  // Fatal, because the loop indexes names by the menu's own count.
  ASSERT_EQ(menu.itemCount, std::size(names));
  for (size_t i = 0; i < menu.itemCount; ++i) {
    EXPECT_STREQ(menu.items[i].text, names[i]);
    EXPECT_TRUE(menu.items[i].flags & MF_POPUP);
    // The help flag must be set on the last popup, index 5, and on none of the others.
    EXPECT_EQ((menu.items[i].flags & MF_HELP) != 0, i == 5) << names[i];
  }
}

// Lists the direct children only, in order; separators show up as 0.
std::vector<int> Ids(const MenuItem& popup) {
  std::vector<int> ids;
  for (size_t i = 0; i < popup.childCount; ++i) ids.push_back(popup.children[i].id);
  return ids;
}

TEST(uiresMainMenu, ItemsOfEachPopup) {
  const MenuItem* p = MainMenu().items;
  EXPECT_EQ(Ids(p[0]), (std::vector<int>{299, 32867, 32889, 0, 57665}));
  EXPECT_EQ(Ids(p[1]), (std::vector<int>{57634}));
  EXPECT_EQ(Ids(p[2]), (std::vector<int>{32848, 0, 32850, 0, 32926}));
  EXPECT_EQ(Ids(p[3]), (std::vector<int>{32874, 32875, 32872, 32873, 32991, 32988, 32876, 0, 32877,
                                         32878, 32879, 32884, 0, 32885, 32897}));
  EXPECT_EQ(Ids(p[4]), (std::vector<int>{59392, 59393, 0, 32870, 32951, 0, 32855, 0, 32866, 32985}));
  EXPECT_EQ(Ids(p[5]), (std::vector<int>{57667, 57668, 0, 57664}));

  EXPECT_STREQ(p[3].children[6].text, "&Move to Repeat Change Position");
  EXPECT_STREQ(p[0].children[1].text, "Load &...\tCtrl+F2");
  EXPECT_STREQ(p[0].children[4].text, "E&xit ");
  EXPECT_STREQ(p[4].children[6].text, "&D&ata assistant\tCtrl+F8");
  EXPECT_STREQ(p[5].children[3].text, "&About CYLMAIN...");
  for (size_t i = 0; i < p[4].childCount; ++i) {
    const MenuItem& item = p[4].children[i];
    // Holds both ways: a separator has no command id, and an entry without an id must be a
    // separator.
    EXPECT_EQ(item.id == 0, (item.flags & MF_SEPARATOR) != 0);
  }
}

TEST(uiresMainMenu, OnlySpeedTestStartsInactive) {
  const MenuTemplate& menu = MainMenu();
  for (size_t i = 0; i < menu.itemCount; ++i) {
    const MenuItem& popup = menu.items[i];
    for (size_t j = 0; j < popup.childCount; ++j) {
      const MenuItem& item = popup.children[j];
      // Compares two conditions, so it fails both when another item is grayed and when the speed
      // test is not.
      EXPECT_EQ((item.flags & MF_GRAYED) != 0, item.id == ID_UTIL_SPEED_TEST) << item.text;
      EXPECT_EQ(item.children, nullptr);
    }
  }
}

TEST(uiresAccelerators, TheTwentyFourKeys) {
  struct Key {
    uint32_t key, modifiers;
    int command;
  };
  // Every combination includes ACC_VIRTKEY, so the keys are virtual-key codes, not characters. The
  // row 0x71 with C gives 32867, the item whose menu text ends in Ctrl+F2.
  constexpr uint32_t V = ACC_VIRTKEY, C = ACC_VIRTKEY | ACC_CONTROL, S = ACC_VIRTKEY | ACC_SHIFT,
                     A = ACC_VIRTKEY | ACC_ALT;
  const Key expected[] = {
      {0x43, C, 57634},     {0x08, A, 57643},     {0x70, V, 57670},     {0x70, S, 57669},
      {0x79, V, 425},       {0x7A, V, 426},       {0x7B, V, 427},       {0x71, V, 32872},
      {0x71, C, 32867},     {0x71, S, 32953},     {0x72, V, 32873},     {0x72, C, 32848},
      {0x73, V, 32866},     {0x74, V, 354},       {0x75, V, 358},       {0x75, C, 32870},
      {0x76, V, 361},       {0x76, C, 32850},     {0x77, V, 423},       {0x77, C, 32855},
      {0x2D, C, 57634},     {0x2D, S, 57637},     {0x58, C, 57635},     {0x5A, C, 57643},
  };
  const auto table = Accelerators();
  ASSERT_EQ(table.size(), std::size(expected));
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].key, expected[i].key);
    EXPECT_EQ(table[i].modifiers, expected[i].modifiers);
    EXPECT_EQ(table[i].commandId, expected[i].command);
  }
}

TEST(uiresToolbar, TwentyTwoEntriesFifteenButtons) {
  const ToolbarTemplate& bar = Toolbar();
  EXPECT_EQ(bar.id, 400);
  EXPECT_EQ(bar.buttonWidth, 16);
  EXPECT_EQ(bar.buttonHeight, 16);
  const std::vector<int> expected = {299,   32867, 0,     32848, 0,     32855, 32870, 0,
                                     32866, 32985, 32919, 0,     32965, 32966, 0,     32991,
                                     32988, 0,     32967, 32968, 0,     57664};
  EXPECT_EQ(std::vector<int>(bar.commands, bar.commands + bar.count), expected);
  // One image per button in the strip.
  const BitmapResource images = LoadBitmap(bar.id);
  // Separators have no image: 22 entries less 7 zeros leaves 15 buttons, so the strip is 15 * 16 =
  // 240 wide.
  EXPECT_EQ(images.width, bar.buttonWidth * 15);
  EXPECT_EQ(images.height, bar.buttonHeight);
}

}  // namespace
