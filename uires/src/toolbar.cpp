// The main toolbar; its images are bitmap IDR_TOOLBAR, one per button.

#include <iterator>

#include "uires/uires.h"

namespace uires {
namespace {

// Marks a gap in the command list, so 0 cannot serve as a button's command.
constexpr int kSeparator = 0;

// Separators have no picture: the nth nonzero command goes with the nth image. Reorder kImages in
// toolbar_images.cpp along with this list.
constexpr int kToolbarCommands[] = {
    ID_PATTERN_NEW,        ID_PATTERN_ADD,   kSeparator,
    ID_OUTPUT_START,       kSeparator,
    ID_VIEW_DATA_ASSISTANT, ID_VIEW_GRAPH,   kSeparator,
    ID_VIEW_DISPLAY,       ID_VIEW_LASER_HISTORY, ID_VIEW_ONLINE_FULLZOOM, kSeparator,
    ID_TB_MOVE_LEFT,       ID_TB_MOVE_RIGHT, kSeparator,
    ID_UTIL_SET_STARTPOS,  ID_UTIL_GO_STARTPOS, kSeparator,
    ID_TB_GO_HOME,         ID_TB_GO_FRONT,   kSeparator,
    ID_APP_ABOUT,
};

// The count includes separators: 15 buttons and 7 gaps make 22.
constexpr ToolbarTemplate kToolbar = {IDR_TOOLBAR, 16, 16, kToolbarCommands,
                                      std::size(kToolbarCommands)};

}  // namespace

const ToolbarTemplate& Toolbar() { return kToolbar; }

}  // namespace uires
