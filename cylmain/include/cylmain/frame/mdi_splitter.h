#pragma once

// The document's frame: the screen view on the left; on the right the data
// view above the graph view. Pane sizes live in the "SPLITTER" settings; the
// application shows and hides panes through it by pane id.

#include <memory>

#include "cylmain/app/pane_host.h"
#include "cylmain/frame/operator_splitter.h"
#include "cylmain/settings/ini_data.h"
#include "framework/main_window.h"
#include "orv/export.h"
#include "orv/wintypes.h"

class CEngrApp;
class QToolBar;

constexpr int PANE_SCREEN_VIEW = 330;
// Asks for the data view as 677 does, without the "already so" shortcut.
constexpr int PANE_DATA_VIEW_FORCED = 1;

class ORV_EXPORT CMDISplitter : public framework::SplitterFrame, public IPaneHost {
 public:
  // Registers with app as its pane host for the frame's life.
  explicit CMDISplitter(CEngrApp& app, QWidget* parent = nullptr);
  ~CMDISplitter() override;

  // The frame's window style: no caption parts, no sizing border, a thin
  // border. The style of a child widget means nothing to Qt; kept for callers
  // that ask.
  static DWORD FrameStyle(DWORD style);

  // Places the three views (the frame takes them): the screen view takes the
  // width at first, the data view starts hidden.
  BOOL OnCreateClient(QWidget* screenView, QWidget* dataView, QWidget* graphView);

  void ShowPane(int paneId, bool show) override;
  bool IsPaneVisible(int paneId) const override;

  COperatorSplitter& Outer() const { return *m_pOuter; }
  COperatorSplitter& Inner() const { return *m_pInner; }
  // Lays both splitters out from their ideal sizes.
  void RecalcLayout();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static constexpr int kMinimum = 10;
  int OuterColumn0() const;
  int InnerRow(int row) const;
  int InnerColumn() const;
  void TakeDraggedSizes();

  CEngrApp& m_App;
  CINIData m_Row0{"SPLITTER", "Row0", 368};
  CINIData m_Row1{"SPLITTER", "Row1", 368};
  CINIData m_Row2{"SPLITTER", "Row2", 368};
  CINIData m_Row3{"SPLITTER", "Row3", 368};
  CINIData m_Column0{"SPLITTER", "Column0", 240};
  CINIData m_Column1{"SPLITTER", "Column1", 392};
  CINIData m_Column2{"SPLITTER", "Column2", 392};
  // Made with the frame; no window is made for it.
  std::unique_ptr<QToolBar> m_pToolBar;
  CUnMoveableSplitter* m_pOuter;
  COPSplitterWnd* m_pInner;
  // What the layout aims at; the last pane of each splitter takes the rest.
  int m_nOuterColumn0Ideal = 0;
  int m_nOuterRowIdeal = 0;
  int m_nInnerColumnIdeal = 0;
  int m_anInnerRowIdeal[2] = {0, 0};
  bool m_bClientCreated = false;
};
