#pragma once

// The picture pane of the document's frame: a preview of the current pattern
// file in the graph editor's live colours, fitted to the pane ("full") or an
// enlarged part chosen with a rubber band ("zoom"), and its copy to the
// clipboard.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>
#include <vector>

#include "cylmain/controls/form_base.h"
#include "cylmain/job/engr_doc.h"
#include "framework/document.h"
#include "imageview/imageview.h"
#include "orv/export.h"
#include "orv/pickwin_records.h"

class QPainter;

class ORV_EXPORT CGraphView : public framework::FormView, public CFormBase, public IGraphView {
 public:
  explicit CGraphView(QWidget* parent = nullptr);
  ~CGraphView() override;

  void OnInitialUpdate() override;
  void OnUpdate(framework::View* sender, int hint) override;
  void OnControlCommand(int id) override;

  void OnFull();
  void OnZoom();
  void ToggleFullZoom() override;
  bool IsZoom() const override { return m_bZoom != 0; }
  // The shown picture as an image on the clipboard; nothing without one.
  void CopyToClipboard();

  // The help id of the control under the point (view coordinates), 0 for none.
  int OnHelpHitTest(QPoint point);

  // The larger of the two whole-number factors that enlarge a selection to
  // the pane; 0 for a side of length 0.
  static int ZoomFactor(QSize client, QSize selection);

  CEngrDoc* Document() const;
  // The pictures as they stand (owned by the view).
  HGLOBAL FullPicture() const { return m_Full.hDIB; }
  HGLOBAL ZoomPicture() const { return m_Zoom.hDIB; }
  QRect DisplayRect() const { return m_Full.rcDisplay; }
  ORVBMPSIZE FittedSize() const { return m_Full.ptFitted; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // One mode's picture.
  struct CPreview {
    CPreview() = default;
    ~CPreview() { Replace(nullptr); }
    CPreview(const CPreview&) = delete;
    CPreview& operator=(const CPreview&) = delete;
    void Replace(HGLOBAL dib);

    HGLOBAL hDIB = nullptr;
    QRect rcDisplay;
    const std::vector<GRAPHCOLOR>* pPalette = nullptr;  // the document's, not owned
    ORVBMPSIZE sizeImage{0, 0};
    ORVBMPSIZE ptFitted{0, 0};
    BOOL bOwnPalette = 0;
  };

  void LoadPreview();
  void SetButtonStates();
  void DrawPicture(QPainter& painter, CPreview& picture);
  void ZoomSelection();
  void UnregisterFromDocument();
  const std::vector<GRAPHCOLOR>* DocumentPalette() const;
  // The request for the current file with the pane's size as output.
  ZOOMDIBREQUEST MakeRequest(const std::string& path, CEngrDataTrans* file) const;
  bool BandSet() const { return m_ptBandStart.x() >= 0 && m_ptBandEnd.x() >= 0; }

  std::string m_strFile;  // upper-cased
  std::string m_strPath;  // as given, for the file system
  int m_nLastScreen = -1;
  QPoint m_ptBandStart{-1, -1};
  QPoint m_ptBandEnd{-1, -1};
  bool m_bCaptured = false;
  CPreview m_Full;
  CPreview m_Zoom;
  BOOL m_bZoom = 0;
  BOOL m_bLoading = 0;
};
