#pragma once

// What the application asks of the document's splitter frame: its panes by
// id. The frame registers itself with the application while it exists.

constexpr int PANE_GRAPH_VIEW = 340;
constexpr int PANE_DATA_VIEW = 677;
constexpr int PANE_PREVIEW = 333;

class IPaneHost {
 public:
  virtual ~IPaneHost() = default;
  // Shows or hides the pane; a pane the frame lacks only recalculates the layout.
  virtual void ShowPane(int paneId, bool show) = 0;
  virtual bool IsPaneVisible(int paneId) const = 0;
};
