#pragma once

// The graph window: a modeless sheet of the one graph page, whose buttons
// are the page's own.

#include "framework/property_sheet.h"
#include "orv/pickwin_records.h"

namespace pickwin {

class CSetGraph;

class CPropSheetGraph : public framework::PropertySheet {
 public:
  CPropSheetGraph(GRAPHPARAMS* record, int mode, QWidget* owner);
  ~CPropSheetGraph() override;

  CSetGraph* GraphPage() const { return page_; }

  // Gone for the caller: hidden at once and deleted, inside a page handler
  // only when that handler has returned to the event loop.
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }
  void EnterHandler() { ++busy_; }
  void LeaveHandler();

  // The sheet made for a record, or nullptr when that window is gone.
  static CPropSheetGraph* Of(const GRAPHPARAMS* record);

 protected:
  // The close box and Escape cancel as the page's Cancel does.
  void reject() override;

 private:
  CSetGraph* page_;
  bool destroyed_ = false;
  int busy_ = 0;
};

}  // namespace pickwin
