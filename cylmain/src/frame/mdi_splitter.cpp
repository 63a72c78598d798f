/*
 * Lays out a screen view beside an inner splitter that stacks the data view over the graph view.
 * The wanted sizes are kept apart from the real ones: ShowPane and the operator's drags change the
 * wanted sizes, and RecalcLayout turns them into real ones through LayoutPanes on each change or
 * resize. A size of kFill asks for the whole room, 0 for a hidden pane. Nothing is laid out before
 * OnCreateClient has added the views.
 */
#include "cylmain/frame/mdi_splitter.h"

#include <QResizeEvent>
#include <QToolBar>
#include <cmath>
#include <limits>

#include "cylmain/app/engr_app.h"
#include "rigsetup/rigsetup.h"

namespace {
// NaN, infinities and magnitudes from 1e9 up give 0, because casting a double that int can't hold
// is undefined. A fraction is cut off.
int Number(const CINIData& data) {
  const double value = data.GetDouble();
  return std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : 0;
}
// A size that takes the whole room, on any screen (the clamp cuts it to the
// client): a fixed 1500 left the other pane showing on a wider window.
constexpr int kFill = std::numeric_limits<int>::max() / 2;
}  // namespace

CMDISplitter::CMDISplitter(CEngrApp& app, QWidget* parent)
    : framework::SplitterFrame(new CUnMoveableSplitter, parent),
      m_App(app),
      m_pToolBar(std::make_unique<QToolBar>()),
      m_pOuter(static_cast<CUnMoveableSplitter*>(Splitter())),
      m_pInner(new COPSplitterWnd) {
  // A stored width of 301 becomes 240, while 300 is kept.
  if (Number(m_Column0) > 300) m_Column0.SetInt(240);
  m_pOuter->setChildrenCollapsible(true);
  m_pInner->setChildrenCollapsible(true);
  for (QSplitter* splitter : {static_cast<QSplitter*>(m_pOuter), static_cast<QSplitter*>(m_pInner)})
    connect(splitter, &QSplitter::splitterMoved, this, [this] { TakeDraggedSizes(); });
  m_App.SetPaneHost(this);
}

CMDISplitter::~CMDISplitter() {
  // Another splitter may have registered itself since; only its own registration is withdrawn.
  if (m_App.PaneHost() == this) m_App.SetPaneHost(nullptr);
  // Real sizes are stored, not the wanted ones, which may be kFill. The mode test is the one that
  // lets the bars move.
  if (m_bClientCreated && HDWSETUP_GetOperatorMode() >= 2) {
    m_Column0.SetInt(OuterColumn0());
    m_Row0.SetInt(InnerRow(0));
    m_Row1.SetInt(InnerRow(1));
  }
  // The settings objects write their values as they end.
}

DWORD CMDISplitter::FrameStyle(DWORD style) { return (style & ~DWORD{0x14F0000}) | DWORD{0x800001}; }

// The order of the addWidget calls fixes the indexes read elsewhere: outer 0 is the screen view,
// inner row 0 the data view, inner row 1 the graph view. At the start the screen view fills the
// width.
BOOL CMDISplitter::OnCreateClient(QWidget* screenView, QWidget* dataView, QWidget* graphView) {
  m_pOuter->addWidget(screenView);
  m_pOuter->addWidget(m_pInner);
  m_nOuterColumn0Ideal = kFill;
  m_nOuterRowIdeal = kFill;
  m_pInner->addWidget(dataView);
  m_pInner->addWidget(graphView);
  m_nInnerColumnIdeal = Number(m_Column1);
  m_anInnerRowIdeal[0] = 0;  // the data view starts hidden
  m_anInnerRowIdeal[1] = Number(m_Row2);
  // Must be set before RecalcLayout, which returns at once without it.
  m_bClientCreated = true;
  RecalcLayout();
  m_pOuter->update();
  return TRUE;
}

int CMDISplitter::OuterColumn0() const {
  const QList<int> sizes = m_pOuter->sizes();
  return sizes.isEmpty() ? 0 : sizes[0];
}

int CMDISplitter::InnerColumn() const {
  const QList<int> sizes = m_pOuter->sizes();
  return sizes.size() < 2 ? 0 : sizes[1];
}

int CMDISplitter::InnerRow(int row) const {
  const QList<int> sizes = m_pInner->sizes();
  return row < sizes.size() ? sizes[row] : 0;
}

// A pane counts as visible only when larger than kMinimum. The two stacked views also need a wide
// enough inner column, since a row keeps its height while its column is closed.
bool CMDISplitter::IsPaneVisible(int paneId) const {
  switch (paneId) {
    case PANE_SCREEN_VIEW:
      return OuterColumn0() > kMinimum;
    case PANE_GRAPH_VIEW:
      return InnerColumn() >= kMinimum + 1 && InnerRow(1) > kMinimum;
    case PANE_DATA_VIEW:
      return InnerColumn() >= kMinimum + 1 && InnerRow(0) > kMinimum;
    default:
      return false;
  }
}

void CMDISplitter::ShowPane(int paneId, bool show) {
  // The screen view and the forced data view skip this test, so asking again applies their sizes
  // anew.
  if (paneId != PANE_DATA_VIEW_FORCED && paneId != PANE_SCREEN_VIEW && IsPaneVisible(paneId) == show) return;
  auto screenViewBack = [this] {
    m_nOuterColumn0Ideal = Number(m_Column0);
    m_nOuterRowIdeal = Number(m_Row0);
  };
  auto dataViewFills = [&] {
    screenViewBack();
    m_nInnerColumnIdeal = kFill;
    m_anInnerRowIdeal[0] = kFill;
    m_anInnerRowIdeal[1] = 0;
  };
  switch (paneId) {
    case PANE_GRAPH_VIEW:
      if (!show) {
        dataViewFills();
        break;
      }
      // The screen view leaves no room for the graph, so it goes back to its stored width;
      // otherwise its present width stays.
      if (OuterColumn0() >= width() - kMinimum) screenViewBack();
      m_anInnerRowIdeal[0] = 0;
      m_nInnerColumnIdeal = kFill;
      m_anInnerRowIdeal[1] = kFill;
      break;
    case PANE_SCREEN_VIEW:
      if (show) {
        screenViewBack();
      } else {
        // Kept before the pane closes, so that the next show brings back the same width.
        m_Column0.SetInt(OuterColumn0());
        m_Row0.SetInt(height());
        m_nOuterColumn0Ideal = 0;
      }
      break;
    case PANE_DATA_VIEW_FORCED:
    case PANE_DATA_VIEW:
      if (show) {
        dataViewFills();
      } else {
        // The screen view takes the full width, which closes the graph view along with the data
        // view.
        m_nOuterColumn0Ideal = kFill;
        m_nOuterRowIdeal = kFill;
      }
      break;
    default:
      break;
  }
  RecalcLayout();
}

void CMDISplitter::RecalcLayout() {
  if (!m_bClientCreated) return;
  // The second column's aim can be 0, as LayoutPanes gives the last pane whatever is left.
  const std::vector<int> columns = LayoutPanes({m_nOuterColumn0Ideal, 0}, width(), kMinimum, m_pOuter->handleWidth());
  m_pOuter->setSizes({columns[0], columns[1]});
  const std::vector<int> rows =
      LayoutPanes({m_anInnerRowIdeal[0], m_anInnerRowIdeal[1]}, height(), kMinimum, m_pInner->handleWidth());
  m_pInner->setSizes({rows[0], rows[1]});
}

void CMDISplitter::TakeDraggedSizes() {
  // A bar the operator moved sets the aim, so a resize keeps it.
  m_nOuterColumn0Ideal = OuterColumn0();
  m_anInnerRowIdeal[0] = InnerRow(0);
  m_anInnerRowIdeal[1] = InnerRow(1);
}

void CMDISplitter::resizeEvent(QResizeEvent* event) {
  framework::SplitterFrame::resizeEvent(event);
  RecalcLayout();
}
