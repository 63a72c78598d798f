/*
 * Shows a preview of the document's current file and lets the user drag a band over it to enlarge
 * a part. LoadPreview makes the fitted picture m_Full when the document reports a change;
 * releasing the mouse after a drag makes m_Zoom through ZoomSelection, and m_bZoom selects which
 * of the two is painted and copied. Both pictures share the document's palette and the display
 * rectangle of the fitted one. The view enters itself in the document on the initial update and
 * takes itself out when closed or destroyed.
 */
#include "cylmain/views/graph_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "cylmain/app/engr_app.h"
#include "faultbook/faultbook.h"
#include "framework/gdi_painter.h"
#include "framework/window_handle.h"
#include "orv/text.h"
#include "patternio/patternio.h"
#include "uires/resource_ids.h"
#include "winaid/winaid.h"
#include "winaidqt/winaidqt.h"

using namespace uires;

namespace {

constexpr int kLogLevel = 4;
constexpr int kSmallestPane = 50;
constexpr DWORD MSG_SAVING_PATTERN_DATA = 4519;
// The zoomed picture is made of 32-bit sizes; one beyond this many pixels is
// not asked for.
constexpr int64_t kMostZoomPixels = int64_t{1} << 31;
constexpr int kLoadAngle = 90;

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which bytes above 127 have where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Pictures of these types keep all their palette entries; for others DrawPicture forces entry 0 to
// black and entries 254 and 255 to white.
bool OwnPalette(FILETYPE type) { return type == FT_GRT || type == FT_LYR; }
bool IsTagged(FILETYPE type) { return type == FT_D08 || type == FT_D16 || type == FT_G08 || type == FT_G16; }

// Files whose preview may be enlarged.
bool Zoomable(const std::string& upperPath) {
  for (const char* extension : {".GRT", ".D08", ".G08", ".D16"})
    if (upperPath.find(extension) != std::string::npos) return true;
  return false;
}

// The restoring half of the data manager's wait flag.
class WaitForData {
 public:
  // Sets the flag for one scope; the destructor puts the earlier value back on every way out,
  // including the early return in LoadPreview. The manager must not be null and must outlive this
  // object.
  explicit WaitForData(CDataManager* manager) : manager_(manager), saved_(manager->m_bWaitForData) {
    manager_->m_bWaitForData = 1;
  }
  ~WaitForData() { manager_->m_bWaitForData = saved_; }
  WaitForData(const WaitForData&) = delete;
  WaitForData& operator=(const WaitForData&) = delete;

 private:
  CDataManager* manager_;
  BOOL saved_;
};

}  // namespace

void CGraphView::CPreview::Replace(HGLOBAL dib) {
  // The preview owns its DIB: the old one is freed here, and null just empties it. Giving the same
  // handle again must not free it.
  if (hDIB && hDIB != dib) winsys::GlobalFree(hDIB);
  hDIB = dib;
}

CGraphView::CGraphView(QWidget* parent) : framework::FormView(IDD_GRAPH_FORM, parent), CFormBase(IDD_GRAPH_FORM) {
  setMouseTracking(false);
}

CGraphView::~CGraphView() { UnregisterFromDocument(); }

CEngrDoc* CGraphView::Document() const {
  if (auto* doc = dynamic_cast<CEngrDoc*>(GetDocument())) return doc;
  CEngrApp* app = CEngrApp::Current();
  return app ? app->GetActiveDocument() : nullptr;
}

void CGraphView::UnregisterFromDocument() {
  // Another view may have registered since; its entry stays. For the same reason a second call,
  // from the destructor after closeEvent, does nothing.
  if (CEngrDoc* doc = Document(); doc && doc->GraphView() == this) doc->SetGraphView(nullptr);
}

const std::vector<GRAPHCOLOR>* CGraphView::DocumentPalette() const {
  CEngrDoc* doc = Document();
  // A palette that is too short counts as none, so DrawPicture can index all its entries
  // unchecked.
  return doc && doc->Palette().size() >= GRAPH_PALETTE_ENTRIES ? &doc->Palette() : nullptr;
}

void CGraphView::OnInitialUpdate() {
  if (CEngrDoc* doc = Document()) doc->SetGraphView(this);
  SetButtonStates();
}

void CGraphView::OnUpdate(framework::View* /*sender*/, int hint) {
  if (hint != HINT_FILES_CHOSEN && hint != HINT_PICTURE) return;
  ORVERROR_WriteToLOGFileEx(kLogLevel, "Vor Check Status Button\n");
  SetButtonStates();
  ORVERROR_WriteToLOGFileEx(kLogLevel, "CGraphView::OnUpdate before LoadDIB\n");
  LoadPreview();
  ORVERROR_WriteToLOGFileEx(kLogLevel, "CGraphView::OnUpdate after LoadDIB\n");
}

void CGraphView::OnControlCommand(int id) {
  if (id == IDC_FULL) return OnFull();
  if (id == IDC_ZOOM) return OnZoom();
  framework::FormView::OnControlCommand(id);
}

void CGraphView::SetButtonStates() {
  CEngrDoc* doc = Document();
  std::string path;
  if (doc) {
    const SFILERECORD record = doc->GetCurrentFile();
    if (record.szName[0]) path = Upper(record.FullPath());
  }
  const bool zoomable = doc && Zoomable(path);
  // At most one of the two is enabled: the one that leads away from the present picture.
  EnableWindow(IDC_FULL, zoomable && m_bZoom);
  EnableWindow(IDC_ZOOM, zoomable && !m_bZoom);
  EnableWindow(ID_VIEW_GRAPH, zoomable);
}

ZOOMDIBREQUEST CGraphView::MakeRequest(const std::string& path, CEngrDataTrans* file) const {
  // Zeroed first, so the whole size, the offsets and pFittedSize stay empty unless the caller
  // fills them. Without a file the request carries handle 0, screen 0 and the non-grey mode.
  ZOOMDIBREQUEST request{};
  request.nKind = ZOOM_REQUEST_RESET;
  orv::CopyText(request.szPath, path);
  request.hOrv = file ? file->GetHandle() : 0;
  request.nOutWidth = width();
  request.nOutHeight = height();
  request.nScreenIndex = file ? file->GetScreenIndex() : 0;
  const FILETYPE type = file ? ORVFILE_GetFiletype(file->GetHandle()) : FT_UNKNOWN;
  request.nMode = type == FT_GRT || type == FT_LYR || type == FT_G08 ? ZOOM_MODE_GREY : ZOOM_MODE_OTHER;
  request.byOption1 = 0;
  request.byOption2 = 1;
  request.nKind = ZOOM_REQUEST_SENT;
  return request;
}

void CGraphView::LoadPreview() {
  if (m_bLoading || width() < kSmallestPane || height() < kSmallestPane) return;
  CEngrDoc* doc = Document();
  if (!doc) return;
  const SFILERECORD record = doc->GetCurrentFile();
  if (!record.szName[0]) return;
  const std::string path = record.FullPath();
  const std::string upper = Upper(path);

  ORVERROR_WriteToLOGFileEx(kLogLevel, "Vor Get Datamanager\n");
  CDataManager* manager = doc->GetDataManager();
  WaitForData waiting(manager);
  ORVERROR_WriteToLOGFileEx(kLogLevel, "Check Conversion\n");
  if (!manager->CheckFilesReady()) {
    ORVERROR_WriteToLOGFileEx(kLogLevel, "Conversion NEGATIV\n");
    HELPER_CheckForMessage();
    ORVERROR_ShowMessage(MSG_SAVING_PATTERN_DATA, nullptr, MB_OK);
    return;
  }
  ORVERROR_WriteToLOGFileEx(kLogLevel, "Conversion POSITIV\n");

  CEngrDataTrans* file = doc->GetCurrentDataTrans();
  const HORV handle = file ? file->GetHandle() : 0;
  const FILETYPE type = handle ? ORVFILE_GetFiletype(handle) : FT_UNKNOWN;
  const int screen = file ? file->GetScreenIndex() : 0;
  // The kept picture serves again only for the same file and screen, if it and its palette exist
  // and the type is not a tagged one; otherwise a new one is made.
  if (upper != m_strFile || screen != m_nLastScreen || !m_Full.hDIB || !m_Full.pPalette || IsTagged(type)) {
    m_bLoading = 1;
    ORVERROR_WriteToLOGFileEx(kLogLevel, "Vor SetDIB\n");
    // An exception must end here: m_bLoading would otherwise stay set and block each later load.
    try {
      if (handle) ORVFILE_LoadImage(handle, kLoadAngle, true, false);
      ZOOMDIBREQUEST request = MakeRequest(path, file);
      request.nWholeWidth = request.nOutWidth;
      request.nWholeHeight = request.nOutHeight;
      int32_t fitted[2] = {0, 0};
      request.pFittedSize = fitted;
      // A picture that cannot be made keeps the one shown.
      if (HGLOBAL dib = ORVBMP_ORVToZoomdeDIBStruct(&request)) {
        m_Full.Replace(dib);
        m_Full.bOwnPalette = OwnPalette(type);
        m_Full.ptFitted = {fitted[0], fitted[1]};
        // The enlarged part belongs to the picture just replaced, so it goes too and the view
        // returns to the whole.
        m_Zoom.Replace(nullptr);
        m_bZoom = 0;
      } else {
        ORVERROR_WriteToLOGFile("CGraphView: no preview of %s\n", path.c_str());
      }
    } catch (...) {
      ORVERROR_WriteToLOGFile("CGraphView: the preview of %s failed\n", path.c_str());
    }
    m_bLoading = 0;
    m_strFile = upper;
    m_strPath = path;
    m_nLastScreen = screen;
  }

  m_Full.pPalette = DocumentPalette();
  const DWORD size = ORVBMP_GetDIBSize(m_Full.hDIB);
  // The size comes packed, width in the low 16 bits and height in the high: 0x01F40258 is 600 wide
  // and 500 high. A zero in either leaves the rectangle empty, and DrawPicture then paints
  // nothing.
  const int w = static_cast<int>(size & 0xFFFF), h = static_cast<int>(size >> 16);
  m_Full.rcDisplay = w && h ? QRect(0, 0, w, h) : QRect();
  ORVERROR_WriteToLOGFileEx(kLogLevel, "GetDimension\n");
  m_Full.sizeImage = ORVBMP_GetDimension(path.c_str());
  ORVERROR_WriteToLOGFileEx(kLogLevel, "Invalidate\n");
  update();
  ORVERROR_WriteToLOGFileEx(kLogLevel, "Update\n");
  repaint();
  ORVERROR_WriteToLOGFileEx(kLogLevel, "Nach Update\n");
}

// ---- painting -------------------------------------------------------------------------

void CGraphView::paintEvent(QPaintEvent* event) {
  framework::FormView::paintEvent(event);
  const std::vector<GRAPHCOLOR>* palette = DocumentPalette();
  if (!palette) return;
  m_Full.pPalette = palette;
  m_Zoom.pPalette = palette;
  // The enlarged part is drawn from the same corner, so it borrows the fitted picture's rectangle.
  m_Zoom.rcDisplay = m_Full.rcDisplay;
  m_Zoom.sizeImage = m_Full.sizeImage;
  m_Zoom.ptFitted = m_Full.ptFitted;
  QPainter painter(this);
  DrawPicture(painter, m_bZoom ? m_Zoom : m_Full);
  // A paint forgets a finished band, not one being dragged: the paint after
  // the button went down comes before the first move.
  if (!m_bCaptured) {
    m_ptBandStart = m_ptBandEnd = QPoint(-1, -1);
  } else if (BandSet()) {
    // Drawn over the picture, as an inverting pen shows it on any colour.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // The mode inverts the pen and XORs it with the picture. Magenta inverted is 00FF00, so only
    // the green channel flips: white turns magenta and black turns green.
    painter.setPen(QPen(QColor(255, 0, 255), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(m_ptBandStart, m_ptBandEnd).normalized());
  }
}

void CGraphView::DrawPicture(QPainter& painter, CPreview& picture) {
  if (!picture.hDIB || !picture.pPalette || picture.rcDisplay.isEmpty()) return;
  std::array<PALETTEENTRY, GRAPH_PALETTE_ENTRIES> entries;
  for (int i = 0; i < GRAPH_PALETTE_ENTRIES; ++i) {
    const GRAPHCOLOR& c = (*picture.pPalette)[i];
    entries[i] = {c.peRed, c.peGreen, c.peBlue, 0};
  }
  if (!picture.bOwnPalette) {
    entries[0] = {0, 0, 0, 0};
    entries[254] = entries[255] = {255, 255, 255, 0};
  }
  ORVBMP_SetDIBPalentry(picture.hDIB, 0, GRAPH_PALETTE_ENTRIES, entries.data());
  HPALETTE handle = winsys::CreatePalette(0x300, entries.data(), GRAPH_PALETTE_ENTRIES);
  {
    // The inner scope ends the device context before the palette is deleted and before the painter
    // draws the frame.
    framework::PainterDc dc(painter);
    ORVBMP_DrawDIBEx(dc.Handle(), picture.rcDisplay.left(), picture.rcDisplay.top(), picture.hDIB, handle);
  }
  if (handle) winsys::DeleteObject(handle);
  // Around what was drawn: a zoomed part may be larger or smaller than the fitted picture.
  const DWORD size = ORVBMP_GetDIBSize(picture.hDIB);
  const QRect drawn(picture.rcDisplay.topLeft(), QSize(static_cast<int>(size & 0xFFFF), static_cast<int>(size >> 16)));
  HELPER_Draw3DFrame(painter, drawn.adjusted(-2, -2, 2, 2));
}

// ---- rubber band ------------------------------------------------------------------------

void CGraphView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A band starts only with the left button, on the whole picture and inside it; other presses go
  // to the base.
  if (event->button() != Qt::LeftButton || m_bZoom || !m_Full.rcDisplay.contains(point)) {
    framework::FormView::mousePressEvent(event);
    return;
  }
  m_ptBandEnd = QPoint(-1, -1);
  m_ptBandStart = point;
  m_bCaptured = true;
  update();
}

void CGraphView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A move outside the picture is ignored, so the band keeps its last end inside.
  if (!m_bCaptured || !m_Full.rcDisplay.contains(point)) return;
  m_ptBandEnd = point;
  update();
}

void CGraphView::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_bCaptured || event->button() != Qt::LeftButton) return;
  m_bCaptured = false;
  if (m_Full.hDIB) ZoomSelection();
  update();
}

int CGraphView::ZoomFactor(QSize client, QSize selection) {
  // Whole-number factors, of which the larger wins: a 200 x 100 selection in an 800 x 600 pane
  // gives 4 and 6, so 6. The selection may then reach past the pane in the other direction. A side
  // without extent gives 0.
  const int ky = selection.height() > 0 ? client.height() / selection.height() : 0;
  const int kx = selection.width() > 0 ? client.width() / selection.width() : 0;
  return std::max(kx, ky);
}

void CGraphView::ZoomSelection() {
  // Copied before the repaints below, since a paint without a drag clears the band. With no band
  // set, the start stands in for the end and the selection is empty.
  const QPoint start = m_ptBandStart, end = BandSet() ? m_ptBandEnd : m_ptBandStart;
  const int left = std::min(start.x(), end.x()), right = std::max(start.x(), end.x());
  const int top = std::min(start.y(), end.y()), bottom = std::max(start.y(), end.y());
  const int dx = left - m_Full.rcDisplay.left(), dy = top - m_Full.rcDisplay.top();
  const QSize selection(right - left, bottom - top);
  const int64_t f = ZoomFactor(size(), selection);
  m_bZoom = 1;
  // With factor 6 and a fitted size of 600 x 500 the whole becomes 3600 x 3000, and a selection 50
  // right of and 20 below the picture's corner starts at 300, 120. 64 bits keep the products from
  // overflowing before they are tested.
  const int64_t wholeWidth = f * m_Full.ptFitted.cx, wholeHeight = f * m_Full.ptFitted.cy;
  // A selection without area has nothing to enlarge, and a picture beyond 32-bit
  // sizes cannot be asked for: both show the whole again.
  if (selection.width() == 0 || selection.height() == 0 || f * dx < 0 || f * dy < 0 || wholeWidth <= 0 ||
      wholeHeight <= 0 || wholeWidth * wholeHeight > kMostZoomPixels) {
    m_bZoom = 0;
    SetButtonStates();
    repaint();
    return;
  }
  CEngrDoc* doc = Document();
  CEngrDataTrans* file = doc ? doc->GetCurrentDataTrans() : nullptr;
  ZOOMDIBREQUEST request = MakeRequest(m_strPath, file);
  request.nWholeWidth = static_cast<int32_t>(wholeWidth);
  request.nWholeHeight = static_cast<int32_t>(wholeHeight);
  request.nOffsetX = static_cast<int32_t>(f * dx);
  request.nOffsetY = static_cast<int32_t>(f * dy);
  HGLOBAL dib = ORVBMP_ORVToZoomdeDIBStruct(&request);
  if (!dib) {
    ORVERROR_WriteToLOGFile("CGraphView: no zoomed picture of %s\n", m_strPath.c_str());
    m_bZoom = 0;
  } else {
    m_Zoom.Replace(dib);
    const FILETYPE type = file ? ORVFILE_GetFiletype(file->GetHandle()) : FT_UNKNOWN;
    m_Zoom.bOwnPalette = OwnPalette(type);
  }
  SetButtonStates();
  repaint();
}

// ---- commands --------------------------------------------------------------------------

void CGraphView::OnFull() {
  if (!m_bZoom) return;
  // m_Zoom is kept, so OnZoom can show the same part again without a new request.
  m_bZoom = 0;
  SetButtonStates();
  repaint();
}

void CGraphView::OnZoom() {
  if (m_bZoom) return;
  m_bZoom = 1;
  SetButtonStates();
  repaint();
}

void CGraphView::ToggleFullZoom() {
  if (m_bZoom) OnFull();
  else OnZoom();
}

void CGraphView::CopyToClipboard() {
  HGLOBAL dib = m_bZoom ? m_Zoom.hDIB : m_Full.hDIB;
  if (!dib) return;
  HPALETTE palette = ORVBMP_CreateDIBPalette(dib);
  HBITMAP bitmap = ORVBMP_DIBToDDB(dib, palette);
  // The palette is needed only for the conversion and goes before the test, so it is released on
  // both paths.
  if (palette) winsys::DeleteObject(palette);
  if (!bitmap) return;
  // copy gives the clipboard pixels of its own, because the bitmap is deleted right after.
  QApplication::clipboard()->setImage(framework::BitmapView(bitmap).copy());
  winsys::DeleteObject(bitmap);
}

int CGraphView::OnHelpHitTest(QPoint point) {
  return HELPER_GetHelpIDFromChild(framework::WindowHandle(this), point.x(), point.y());
}

void CGraphView::closeEvent(QCloseEvent* event) {
  UnregisterFromDocument();
  framework::FormView::closeEvent(event);
}
