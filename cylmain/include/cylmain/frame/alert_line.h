#pragma once

// The failures the operator must know, in the status bar for as long as
// they last: each text once, gone when its failure ends. Notes of the
// moment (a clamped entry) cover it for their time; it comes back after.

#include <QLabel>
#include <cstdint>

#include "framework/timers.h"
#include "orv/export.h"

class ORV_EXPORT CAlertLine : public QLabel {
 public:
  // Looks for changes this often.
  static constexpr uint32_t kPeriodMs = 500;

  explicit CAlertLine(QWidget* parent = nullptr);
  // Shows what is in force now.
  void Refresh();

 private:
  framework::TimerSet timers_;
  uint64_t shown_ = ~uint64_t{0};
};
