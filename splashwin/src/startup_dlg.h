#pragma once

// The splash window: the template's controls as rectangles, all painted here.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

#include "framework/timers.h"
#include "orv/export.h"
#include "splashwin/splashwin.h"
#include "winsys/gdi.h"

namespace splashwin {

constexpr int IDT_STARTUP_CLOSE = 1000;
constexpr int IDT_STARTUP_REPAINT = 1001;

class ORV_EXPORT CStartupDlg : public QWidget, public framework::TimerHost {
 public:
  struct Item {
    int id;
    uint32_t styles;
    QRect rect;  // client coordinates
    QString text;
    bool visible;
  };

  // seconds 0: no automatic close.
  CStartupDlg(const STARTUPPARAMS& params, int seconds);
  ~CStartupDlg() override;

  // Lays the controls out and loads the picture; false when the template is
  // missing. Nothing is shown yet.
  bool InitDialog();
  // Topmost, shown without activation, and the timers set.
  void Start();

  // A picture file was named but could not be read or converted.
  bool PictureFileFailed() const { return pictureFileFailed_; }
  bool HasPicture() const { return !picture_.isNull(); }
  const Item* FindItem(int id) const;
  QRect ClientRect() const;  // in widget coordinates, inside the border
  QColor TextColor() const { return textColor_; }
  const QFont& TextFont() const { return textFont_; }
  const QFont& FooterFont() const { return footerFont_; }
  // Made at the first paint, for every later window.
  static const QFont* VersionFont();

  void OnTimer(int id) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  Item* Find(int id);
  void LoadPicture();
  void LayoutToPicture();
  void MakeTitleFonts();

  STARTUPPARAMS params_;
  int seconds_;
  QColor textColor_;
  QColor ground_{0xC0, 0xC0, 0xC0};
  QFont dialogFont_;
  QFont textFont_;
  QFont footerFont_;
  std::vector<Item> items_;
  QSize clientSize_;
  HBITMAP bitmap_ = nullptr;  // owned; picture_ views its pixels
  QImage picture_;
  mutable QImage scaled_;      // picture_ stretched to the picture rectangle
  bool pictureFileFailed_ = false;
  int repaints_ = 0;
};

}  // namespace splashwin
