#pragma once

// The drum progress of the engrave page: a blue bar with the head position
// and the percentage on it, in place of a static control.

#include <QWidget>

#include "framework/control_factory.h"
#include "orv/export.h"
#include "orv/wintypes.h"

class ORV_EXPORT CProgress : public QWidget {
 public:
  // The dialog frame the bar leaves free on the right.
  static constexpr int kDialogFrame = 8;

  explicit CProgress(QWidget* parent = nullptr);

  void SetTotal(DWORD total) { m_dwTotal = total; }
  DWORD Total() const { return m_dwTotal; }
  // Repaints at once when asked.
  void SetCurrent(DWORD current, bool repaintNow = true);
  DWORD Current() const { return m_dwCurrent; }
  void SetHeadPosition(double mm) { m_dbHeadPosition = mm; }
  double HeadPosition() const { return m_dbHeadPosition; }
  void SetInch(bool inch) { m_bInch = inch ? 1 : 0; }
  void SetTwoDecimals(bool on) { m_bTwoDecimals = on ? 1 : 0; }

  // What a paint draws: the bar's width for the client width (-1 for no
  // paint at all) and the text.
  int BarWidth(int clientWidth) const;
  unsigned Percent() const;
  QString Text() const;

  static framework::ControlFactory::Creator Creator();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DWORD m_dwTotal = 0;
  DWORD m_dwCurrent = 0;
  double m_dbHeadPosition = 0.0;
  BYTE m_bPainted = 0;
  int m_nPaintedBar = -1;
  QString m_PaintedText;
  BYTE m_bInch = 0;
  BYTE m_bTwoDecimals = 0;
};
