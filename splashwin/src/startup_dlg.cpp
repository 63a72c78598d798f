/*
 * Lays out, paints and times the splash window. The constructor copies the caller's record,
 * InitDialog turns the dialog template into a list of rectangles with texts, fonts and a picture,
 * and Start shows the window and sets its timers; they must run in that order. Painting reads only
 * what InitDialog prepared, plus two fonts that the first painted window makes and later windows
 * share. The window ends through its close timer or a close from outside, and hiding it stops both
 * timers.
 */
#include "startup_dlg.h"

#include <QGuiApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <optional>

#include "bitmapkit/bitmapkit.h"
#include "framework/bitmap_image.h"
#include "framework/dialog_units.h"
#include "framework/gdi_painter.h"
#include "framework/module_resources.h"
#include "framework/shown_window.h"
#include "kept_window.h"
#include "splash_resources.h"

namespace splashwin {

namespace {

constexpr int kBorder = 1;       // the thin border
constexpr int kFrame = 3;        // the system's dialog frame width
constexpr int kBevel = 4;
// Taken off the title's left side only; the title is right-aligned, so this narrows its clip and
// doesn't move the text.
constexpr int kTitleIndent = 8;

// Made from the first window's control heights and kept for the process.
std::optional<QFont> g_titleFont;
std::optional<QFont> g_versionFont;

// A record field may come without its terminator.
QString FieldText(const char* field, size_t size) { return QString::fromUtf8(field, strnlen(field, size)); }

// Only the weight comes from base. The 8 passed to DialogFont is replaced by pixelHeight, held at
// 1 or more because Qt refuses a pixel size of zero or less.
QFont FaceFont(const QFont& base, const char* face, int pixelHeight) {
  QFont font = framework::DialogFont(face, 8);
  font.setWeight(base.weight());
  font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
  return font;
}

// Nearest neighbour, each target pixel from the source pixel it falls in.
QImage StretchNearest(const QImage& source, QSize size) {
  QImage target(size, QImage::Format_RGB32);
  const QImage src = source.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    // The 64-bit product can't overflow, and the division keeps the row below src.height(): 6 rows
    // stretched to 200 give 199 * 6 / 200 = 5, the last one.
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(static_cast<int>(int64_t{y} * src.height() / size.height())));
    auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
    for (int x = 0; x < size.width(); ++x) out[x] = in[int64_t{x} * src.width() / size.width()];
  }
  return target;
}

}  // namespace

CStartupDlg::CStartupDlg(const STARTUPPARAMS& params, int seconds)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      params_(params),
      seconds_(seconds),
      textColor_(params.nTextColor == 1 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0, 0)) {
  // close() deletes the object through a deferred delete, so the window must live on the heap and
  // may outlast close() until events run.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

CStartupDlg::~CStartupDlg() {
  ForgetKeptWindow(this);
  // The image goes before the bitmap, so it never refers to pixels that DeleteObject has released.
  picture_ = QImage();
  if (bitmap_ != nullptr) winsys::DeleteObject(bitmap_);
}

CStartupDlg::Item* CStartupDlg::Find(int id) {
  for (Item& item : items_)
    if (item.id == id) return &item;
  return nullptr;
}

const CStartupDlg::Item* CStartupDlg::FindItem(int id) const { return const_cast<CStartupDlg*>(this)->Find(id); }

QRect CStartupDlg::ClientRect() const { return QRect(QPoint(kBorder, kBorder), clientSize_); }

// Sizes come from the dialog font, so it is made before the units; the picture is loaded before
// the layout that may fit it, and the window is sized last because that layout changes
// clientSize_.
bool CStartupDlg::InitDialog() {
  const framework::ResourceSource* resources = framework::ModuleResources(ModuleHandle());
  const uires::DialogTemplate* dialog = resources ? resources->FindDialog(IDD_STARTUP) : nullptr;
  if (dialog == nullptr) return false;

  dialogFont_ = framework::DialogFont(dialog->fontName, dialog->fontSize);
  const framework::DialogUnits units = framework::DialogUnits::FromFont(dialogFont_);
  clientSize_ = units.ToPixels(dialog->cx, dialog->cy);
  for (size_t i = 0; i < dialog->controlCount; ++i) {
    const uires::ControlTemplate& control = dialog->controls[i];
    // Items start visible; the text loop below hides those whose record field is empty, while the
    // picture and the line have no field and stay as they are.
    items_.push_back({control.id, control.styles, units.ToPixels(control.rect), QString::fromUtf8(control.text), true});
  }

  textFont_ = dialogFont_;
  textFont_.setWeight(params_.bThinFont ? QFont::Thin : QFont::Bold);
  footerFont_ = textFont_;
  // Nine tenths rounded down, so 11 pixels become 9. This needs a font sized in pixels, since
  // pixelSize() is -1 for one sized in points.
  footerFont_.setPixelSize(textFont_.pixelSize() * 9 / 10);

  const struct {
    int id;
    const char* field;
    size_t size;
  } texts[] = {
      {IDC_STARTUP_INFO1, params_.szInfo1, sizeof params_.szInfo1},
      {IDC_STARTUP_INFO2, params_.szInfo2, sizeof params_.szInfo2},
      {IDC_STARTUP_INFO3, params_.szInfo3, sizeof params_.szInfo3},
      {IDC_STARTUP_RIGHTS, params_.szRights, sizeof params_.szRights},
      {IDC_STARTUP_INFO4, params_.szInfo4, sizeof params_.szInfo4},
      {IDC_STARTUP_INFO5, params_.szInfo5, sizeof params_.szInfo5},
      {IDC_STARTUP_TITLE, params_.szTitle, sizeof params_.szTitle},
      {IDC_STARTUP_VERSION, params_.szVersion, sizeof params_.szVersion},
      {IDC_STARTUP_FOOTER, params_.szFooter, sizeof params_.szFooter},
  };
  for (const auto& text : texts) {
    if (Item* item = Find(text.id)) {
      // The record's text replaces the template's even when it is empty.
      item->text = FieldText(text.field, text.size);
      item->visible = !item->text.isEmpty();
    }
  }

  LoadPicture();
  if (params_.bFitToBitmap == 1 && HasPicture()) LayoutToPicture();
  // The border is added back on both sides: a fitted 101 x 67 picture gives a 99 x 65 client and a
  // 101 x 67 window.
  resize(clientSize_.width() + 2 * kBorder, clientSize_.height() + 2 * kBorder);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
  return true;
}

// A file name in the record wins over the resource id. When the file fails, no resource is tried
// in its place and pictureFileFailed_ tells the caller.
void CStartupDlg::LoadPicture() {
  if (params_.szBitmapFile[0] != '\0') {
    const std::string path(params_.szBitmapFile, strnlen(params_.szBitmapFile, sizeof params_.szBitmapFile));
    HGLOBAL dib = ReadDIB(path.c_str());
    if (dib != nullptr) {
      HPALETTE palette = CreateDIBPalette(dib);
      bitmap_ = DIBtoDDB(dib, palette);
      // The DIB and its palette are needed only for the conversion; afterwards bitmap_ alone holds
      // the pixels.
      winsys::GlobalFree(dib);
      if (palette != nullptr) winsys::DeleteObject(palette);
    }
    if (bitmap_ != nullptr) picture_ = framework::BitmapView(bitmap_);
    pictureFileFailed_ = picture_.isNull();
    return;
  }
  const framework::ResourceSource* resources = framework::ModuleResources(params_.hInstance);
  const uires::BitmapResource* bitmap = resources ? resources->FindBitmap(static_cast<int>(params_.nBitmapID)) : nullptr;
  if (bitmap != nullptr) picture_ = framework::BitmapToImage(*bitmap);
}

// The order counts: widen reads the right edge that moveRight has just set, and the line is placed
// from the footer's new top.
void CStartupDlg::LayoutToPicture() {
  // The window takes the picture's size; the client is that less the border.
  clientSize_ = QSize(picture_.width() - 2 * kBorder, picture_.height() - 2 * kBorder);
  const int right = clientSize_.width() - 3 * kFrame;  // right edge of the moved lines
  auto moveRight = [right](Item* item) {
    if (item) item->rect.moveRight(right - 1);
  };
  auto widen = [this](Item* item) {
    // Makes the left margin equal to the right one. With a client 99 wide, right is 90, the item
    // ends at pixel 89 and its left becomes 99 - 90 = 9, leaving 9 pixels free on each side.
    if (item) item->rect.setLeft(clientSize_.width() - (item->rect.right() + 1));
  };
  // Two pixels wider and higher than the client, so the picture is drawn unscaled and the paint
  // clip cuts its last two columns and rows.
  if (Item* picture = Find(IDC_STARTUP_PICTURE)) picture->rect = QRect(QPoint(0, 0), picture_.size());
  for (int id : {IDC_STARTUP_INFO1, IDC_STARTUP_INFO2, IDC_STARTUP_INFO3, IDC_STARTUP_VERSION, IDC_STARTUP_RIGHTS,
                 IDC_STARTUP_INFO4, IDC_STARTUP_INFO5})
    moveRight(Find(id));
  Item* title = Find(IDC_STARTUP_TITLE);
  moveRight(title);
  widen(title);
  Item* footer = Find(IDC_STARTUP_FOOTER);
  if (footer) {
    footer->rect.moveBottom(clientSize_.height() - kFrame - 1);
    moveRight(footer);
    widen(footer);
  }
  if (Item* line = Find(IDC_STARTUP_LINE)) {
    // Leaves kFrame free rows between the line and the footer.
    if (footer) line->rect.moveBottom(footer->rect.top() - kFrame - 1);
    moveRight(line);
    widen(line);
  }
}

void CStartupDlg::MakeTitleFonts() {
  if (!g_titleFont) {
    const Item* title = Find(IDC_STARTUP_TITLE);
    const int height = title ? title->rect.height() : 0;
    // A 30 pixel control gives 22 * 7 / 10 = 15. A missing or very low one gives a negative
    // height, which FaceFont raises to 1.
    g_titleFont = FaceFont(dialogFont_, "Arial", (height - 8) * 7 / 10);
  }
  if (!g_versionFont) {
    const Item* version = Find(IDC_STARTUP_VERSION);
    g_versionFont = FaceFont(dialogFont_, "Arial", version ? version->rect.height() : 0);
  }
}

const QFont* CStartupDlg::VersionFont() { return g_versionFont ? &*g_versionFont : nullptr; }

void CStartupDlg::Start() {
  // Mapped and painted before the host goes on: its start-up runs without a
  // message loop until the splash is hidden again.
  framework::ShowPainted(this);
  // Only the low 16 bits count, so 65536 sets no close timer; the largest value, 65535, still fits
  // in 32 bits as milliseconds.
  const uint32_t seconds = static_cast<uint32_t>(seconds_) & 0xFFFFu;
  if (seconds != 0) SetTimer(IDT_STARTUP_CLOSE, seconds * 1000);
  SetTimer(IDT_STARTUP_REPAINT, 50);
}

void CStartupDlg::OnTimer(int id) {
  if (id == IDT_STARTUP_REPAINT) {
    repaint();
    // Two repaints, about 50 and 100 ms after the start, then the timer stops.
    if (++repaints_ >= 2) KillTimer(IDT_STARTUP_REPAINT);
  } else if (id == IDT_STARTUP_CLOSE) {
    KillTimer(IDT_STARTUP_CLOSE);
    // Done before close(), because the destructor that also does it runs only with the deferred
    // delete.
    ForgetKeptWindow(this);
    close();
  }
}

// A hidden splash is done: a later tick must not map it over the host's windows.
void CStartupDlg::hideEvent(QHideEvent* event) {
  // Both hide() and close() on a shown window come through here.
  KillTimer(IDT_STARTUP_REPAINT);
  KillTimer(IDT_STARTUP_CLOSE);
  QWidget::hideEvent(event);
}

void CStartupDlg::paintEvent(QPaintEvent*) {
  // Must come before the text, which dereferences both shared fonts unchecked.
  MakeTitleFonts();
  QPainter painter(this);
  // Fills the whole widget black; the ground then covers all but the outer pixel, which remains as
  // the border.
  painter.fillRect(rect(), QColor(0, 0, 0));
  painter.translate(kBorder, kBorder);
  const int cw = clientSize_.width();
  const int ch = clientSize_.height();
  painter.setClipRect(QRect(0, 0, cw, ch));
  painter.fillRect(QRect(0, 0, cw, ch), ground_);

  // Raised bevel, the grey sides first so the white ones end on them.
  for (int i = 0; i < kBevel; ++i) {
    // At step 3 the grey column cw - 4 starts on row 3 and the white row 3 ends at cw - 5, so the
    // two colours meet along the corner's diagonal.
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(cw - 1 - i, i, cw - 1 - i, ch - 1);
    painter.drawLine(i, ch - 1 - i, cw - 1, ch - 1 - i);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.drawLine(0, i, cw - 2 - i, i);
    painter.drawLine(i, 0, i, ch - 2 - i);
  }

  if (const Item* frame = FindItem(IDC_STARTUP_PICTURE); frame && HasPicture() && !frame->rect.isEmpty()) {
    // The size alone decides whether the stretched copy is still good, so code that changes
    // picture_ after the first paint must clear scaled_ too.
    if (scaled_.size() != frame->rect.size()) scaled_ = StretchNearest(picture_, frame->rect.size());
    painter.drawImage(frame->rect.topLeft(), scaled_);
  }

  // After the picture: a fitted one covers the whole client, the line included.
  if (const Item* line = FindItem(IDC_STARTUP_LINE)) {
    painter.setPen(QColor(0, 0, 0));
    // A one pixel pen draws an outline one pixel wider and higher than its rectangle, hence the
    // -1.
    painter.drawRect(line->rect.adjusted(0, 0, -1, -1));
  }

  // A line gets its font's whole height below its top, so that a font as
  // tall as its control (the version's) keeps its descenders.
  auto drawIn = [&painter, this](QRect rect, const QString& text, const QFont& font, int align) {
    rect.setHeight(std::max(rect.height(), QFontMetrics(font).height()));
    painter.save();
    // Intersecting keeps the text inside the client as well; a right-aligned text too long for its
    // control loses its beginning.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(textColor_);
    painter.drawText(rect, align | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
  };

  if (const Item* title = FindItem(IDC_STARTUP_TITLE); title && title->visible)
    drawIn(title->rect.adjusted(kTitleIndent, 0, 0, 0), title->text, *g_titleFont, Qt::AlignRight);
  if (const Item* version = FindItem(IDC_STARTUP_VERSION); version && version->visible)
    drawIn(version->rect, version->text, *g_versionFont, Qt::AlignRight);

  for (int id : {IDC_STARTUP_INFO1, IDC_STARTUP_INFO2, IDC_STARTUP_INFO3, IDC_STARTUP_RIGHTS, IDC_STARTUP_INFO4,
                 IDC_STARTUP_INFO5, IDC_STARTUP_FOOTER}) {
    const Item* item = FindItem(id);
    if (item == nullptr || !item->visible) continue;
    // CS_RIGHT is tested first and wins if both bits are set.
    const int align = (item->styles & uires::CS_RIGHT)    ? Qt::AlignRight
                      : (item->styles & uires::CS_CENTER) ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    drawIn(item->rect, item->text, id == IDC_STARTUP_FOOTER ? footerFont_ : textFont_, align);
  }
}

}  // namespace splashwin
