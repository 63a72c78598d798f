#pragma once

// The preview of Choose pattern: shows a packed DIB it owns (freed when
// replaced and on destruction) on a black client area, at its own size
// unless it does not fit.

#include <QFrame>

#include "framework/control_factory.h"
#include "winsys/gdi.h"

class CBitmapStatic : public QFrame {
 public:
  explicit CBitmapStatic(QWidget* parent = nullptr);
  ~CBitmapStatic() override;
  CBitmapStatic(const CBitmapStatic&) = delete;
  CBitmapStatic& operator=(const CBitmapStatic&) = delete;
  static framework::ControlFactory::Creator Creator();

  // The preview of a pattern file, generated from its rows when asked; none
  // for a file without one. A missing file shows error 9 with the path.
  void SetFile(const char* path, int generate, int reserved = 0);
  // Takes the DIB over (null: none).
  void SetDIB(HGLOBAL dib);
  HGLOBAL DIB() const { return dib_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HGLOBAL dib_ = nullptr;
};
