#pragma once

// The one page of the graph window: works on a copy of the caller's record,
// keeps the curve control, the support-point edits and the page's palette,
// and reports OK, Cancel, Apply and online changes through the callback.

#include <QPointer>
#include <array>
#include <functional>
#include <string>

#include "framework/property_sheet.h"
#include "graph_control.h"
#include "orv/pickwin_records.h"

namespace pickwin {

class CPropSheetGraph;

using GraphPalette = std::array<GRAPHCOLOR, GRAPH_PALETTE_ENTRIES>;
constexpr BYTE PC_RESERVED = 0x01;
constexpr WORD kNoThreshold = 65000;

class CSetGraph : public framework::PropertyPage {
 public:
  CSetGraph(GRAPHPARAMS* record, int mode);

  // Takes the caller's record again (working copy and backup).
  void SetRecord(GRAPHPARAMS* record);
  // The page's activation in pattern mode: the two-level curve.
  void TwoLevel();

  bool OnInitDialog() override;
  void DoDataExchange(framework::DataExchange& dx) override;
  bool OnSetActive() override;
  void OnOK() override;
  void OnCancel() override;
  void OnApplyGraph();
  void OnOnline();
  void OnMask();
  void OnSupportPoint(int k);
  void OnOpenGraph();
  void OnSaveGraph();

  const GRAPHPARAMS& Working() const { return working_; }
  const GraphPalette& Entries() const { return entries_; }
  const GraphPalette& Palette() const { return palette_; }
  CGraphControl* Curve() const { return curve_; }
  bool IsOnline() const { return online_; }
  int Mode() const { return mode_; }

 private:
  CPropSheetGraph* GraphSheet() const;
  // Runs a handler: the window may be deleted by the callback inside it, and
  // no error code thrown inside leaves it.
  void Guarded(const std::function<void()>& handler);
  // Copies the working record over the caller's and calls the callback;
  // false when the callback deleted the window.
  bool Notify(int action, const GRAPHCOLOR* palette);
  void HideWindow();
  void SetEntries(int first, int last);
  // Each false when the online callback deleted the window: nothing more is touched.
  bool SetCurve(const CurveValues& levels);
  bool CurveChanged();
  bool OnlineUpdate();
  void RefreshSupportPoints();
  void SetFileName(const char* path);
  void SaveControls();

  GRAPHPARAMS working_{};
  GRAPHPARAMS backup_{};
  GRAPHPARAMS* caller_ = nullptr;
  int mode_;
  QPointer<CGraphControl> curve_;
  GraphPalette entries_{};
  GraphPalette palette_{};
  bool paletteActive_ = false;
  bool online_ = false;
  bool mask_ = false;
  WORD lastThreshold_ = kNoThreshold;
  std::string filter_;
  std::string defaultFolder_;
};

}  // namespace pickwin
