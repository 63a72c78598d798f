#pragma once

// The main window that remembers where it was: the normal rectangle and
// whether it was maximised, in section "MainWindow" of the profile.

#include <QRect>

#include "cylmain/settings/ini_data.h"
#include "framework/main_window.h"
#include "orv/export.h"

class ORV_EXPORT CPersFrame : public framework::MainWindow {
 public:
  explicit CPersFrame(QWidget* parent = nullptr);
  ~CPersFrame() override;

  // The rectangle the window has when it is not maximised.
  QRect NormalRect() const { return normalRect_; }

  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Read once, when the window is first shown.
  void ApplyPlacement();
  void TrackNormalRect();

  CINIData left_;
  CINIData top_;
  CINIData right_;
  CINIData bottom_;
  CINIData maximised_;
  int placementPending_ = 1;
  QRect normalRect_;
};
