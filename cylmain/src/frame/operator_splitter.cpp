/*
 * Provides a splitter whose bars the operator can drag only in operator mode 2 or above, and
 * LayoutPanes, which shares a length among panes. The handles ask for the mode on each mouse
 * event, so a change of mode applies without rebuilding them.
 */
#include "cylmain/frame/operator_splitter.h"

#include <QMouseEvent>
#include <algorithm>
#include <climits>

#include "rigsetup/rigsetup.h"

namespace {

class OperatorHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!COperatorSplitter::BarsMovable()) {
      // Accepted, so the event goes no further to the parent widget and the bar stays put.
      event->accept();
      return;
    }
    QSplitterHandle::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt also moves the bar on release; the same rule holds there.
    if (!COperatorSplitter::BarsMovable()) {
      event->accept();
      return;
    }
    QSplitterHandle::mouseReleaseEvent(event);
  }
};

}  // namespace

COperatorSplitter::COperatorSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
  setOpaqueResize(true);
}

bool COperatorSplitter::BarsMovable() { return HDWSETUP_GetOperatorMode() >= 2; }

QSplitterHandle* COperatorSplitter::createHandle() { return new OperatorHandle(orientation(), this); }

// The last ideal is ignored. With ideals {240, 0}, room 1000, minimum 20 and bar 5 the result is
// {240, 755}.
std::vector<int> LayoutPanes(const std::vector<int>& ideal, int room, int minimum, int bar) {
  const size_t count = ideal.size();
  std::vector<int> size(count, 0);
  if (count == 0) return size;
  int left = std::max(room, 0);
  if (count == 1) {
    size[0] = left;
    return size;
  }
  for (size_t i = 0; i + 1 < count; ++i) size[i] = ideal[i] < minimum ? 0 : ideal[i];
  size[count - 1] = INT_MAX;
  for (size_t i = 0; i < count; ++i) {
    if (left == 0) {
      size[i] = 0;
      continue;
    }
    // A rest too small for a pane goes to the one before: ideals {985, 0} in the same room leave
    // 10, giving {995, 0}.
    if (left < minimum && i != 0) {
      size[i] = 0;
      size[i - 1] += left;
      left = 0;
      continue;
    }
    if (size[i] != 0) {
      if (left < size[i]) {
        size[i] = left;
        left = 0;
      } else {
        left -= size[i];
      }
    }
    if (i + 1 != count) {
      if (left > bar) {
        left -= bar;
      } else {
        size[i] += left;
        left = 0;
      }
    }
  }
  return size;
}
