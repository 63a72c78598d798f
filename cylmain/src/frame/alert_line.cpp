/*
 * A status line label that polls the operator alerts by timer and shows them side by side, with
 * one per line in the tool tip.
 */
#include "cylmain/frame/alert_line.h"

#include <string>
#include <vector>

#include "winsys/operator_alerts.h"

namespace {
constexpr int kTimerId = 1;
}  // namespace

CAlertLine::CAlertLine(QWidget* parent) : QLabel(parent), timers_([this](int) { Refresh(); }, this) {
  setObjectName(QStringLiteral("alertline"));
  setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  setTextFormat(Qt::PlainText);
  // Alerts raised before the window existed show at once and not after the first period.
  Refresh();
  timers_.SetTimer(kTimerId, kPeriodMs);
}

void CAlertLine::Refresh() {
  // The serial is read before the texts. If it changes in between, the older one is remembered and
  // the next tick reads the list again.
  const uint64_t serial = winsys::AlertsSerial();
  if (serial == shown_) return;
  shown_ = serial;
  QStringList texts;
  for (const std::string& text : winsys::Alerts()) texts << QString::fromStdString(text);
  setText(texts.join(QStringLiteral("   ")));
  setToolTip(texts.join(QStringLiteral("\n")));
  // With no alerts the label takes no room in the status bar.
  setVisible(!texts.isEmpty());
}
