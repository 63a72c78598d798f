#pragma once

// Splitter windows whose bars follow the mouse only for an operator of mode 2
// or above; for others a drag moves nothing.

#include <QSplitter>
#include <vector>

#include "orv/export.h"

class ORV_EXPORT COperatorSplitter : public QSplitter {
 public:
  explicit COperatorSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
  // Asked at each mouse move, so a mode change holds at once.
  static bool BarsMovable();

 protected:
  QSplitterHandle* createHandle() override;
};

// The outer splitter of the document frame: screen view | the rest.
class ORV_EXPORT CUnMoveableSplitter : public COperatorSplitter {
 public:
  explicit CUnMoveableSplitter(QWidget* parent = nullptr) : COperatorSplitter(Qt::Horizontal, parent) {}
};

// The inner splitter: data view above graph view.
class ORV_EXPORT COPSplitterWnd : public COperatorSplitter {
 public:
  explicit COPSplitterWnd(QWidget* parent = nullptr) : COperatorSplitter(Qt::Vertical, parent) {}
};

// Sizes of the panes of one splitter direction from their ideal sizes, the
// room and the bar width: a pane ideally below minimum is hidden (0), panes
// take their ideal size in order while there is room, the last takes the
// rest, and a pane the rest leaves below minimum gives its room to the one
// before it. The sizes and bars together never exceed the room.
ORV_EXPORT std::vector<int> LayoutPanes(const std::vector<int>& ideal, int room, int minimum, int bar);
