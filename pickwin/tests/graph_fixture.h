/*
 * Test base for the graph editor: a test opens the editor with Show, drives its controls and then
 * reads calls_, where every callback left a copy of what it was given. The record ties the parts
 * together: pCallbackContext leads the static callback back to the running test, and pSheetWnd
 * leads the lookups to the window. TearDown deletes the graph while the message sink is still set.
 */
#pragma once

// A graph record with a recording callback, and the editor's controls found
// by id on the window the record names.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/dialog_items.h"
#include "orv/text.h"
#include "pickwin/pickwin.h"
#include "pickwin_fixture.h"

namespace pwtest {

struct Call {
  int action;
  std::array<BYTE, 256> graph;
  // Empty when the callback was given a null palette.
  std::optional<std::array<GRAPHCOLOR, 256>> palette;
  bool keptWindow;    // the record still named its window
  bool keptCallback;  // and its callback
};

class GraphTest : public PickwinTest {
 protected:
  void SetUp() override {
    PickwinTest::SetUp();
    std::memset(&record_, 0, sizeof record_);
    record_.wRasterType = 1;
    record_.pfnCallback = &GraphTest::Record;
    record_.pCallbackContext = this;
    for (int i = 0; i < 256; ++i) record_.byGraph[i] = static_cast<BYTE>(i);
  }
  void TearDown() override {
    ORVDLG_DeleteGraph(&record_);
    // deleteLater only posts an event; sending it here destroys such widgets before the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PickwinTest::TearDown();
  }

  static int Record(int action, GRAPHPARAMS* record, const GRAPHCOLOR* palette) {
    auto* self = static_cast<GraphTest*>(record->pCallbackContext);
    Call call{action, {}, std::nullopt, record->pSheetWnd != nullptr, record->pfnCallback == &GraphTest::Record};
    std::memcpy(call.graph.data(), record->byGraph, 256);
    if (palette) {
      call.palette.emplace();
      std::memcpy(call.palette->data(), palette, sizeof(GRAPHCOLOR) * 256);
    }
    // Stored before the delete below, so the call is kept even when the graph goes from inside its
    // own callback.
    self->calls_.push_back(call);
    if (self->deleteInCallback_) ORVDLG_DeleteGraph(record);
    return 0;
  }

  void Show(int mode, const char* name = "/data/PATTERN.SEP") {
    orv::CopyText(record_.szFileName, name);
    ORVDLG_ShowGraph(&record_, mode);
  }
  QWidget* Window() const { return static_cast<QWidget*>(record_.pSheetWnd); }
  QWidget* Control(int id) const {
    if (!Window()) return nullptr;
    for (QWidget* w : Window()->findChildren<QWidget*>())
      if (framework::ControlId(w) == id) return w;
    return nullptr;
  }
  template <typename T>
  T* Control(int id) const {
    // Null both for a missing control and for one of another widget type.
    return qobject_cast<T*>(Control(id));
  }
  void Click(int id);
  // Types into support-point edit k and leaves it.
  void TypePoint(int k, const char* text);

  // Mouse on the curve, in grid points (x tone, y level).
  QPoint Pixel(int x, int y) const;
  void Mouse(QEvent::Type type, int x, int y);

  GRAPHPARAMS record_{};
  std::vector<Call> calls_;
  bool deleteInCallback_ = false;
};

constexpr int kCurveId = 411;
constexpr int kMaskId = 519;
constexpr int kFileNameId = 499;
constexpr int kOnlineId = 183;
constexpr int kApplyId = 2553;
constexpr int kOpenId = 2557;
constexpr int kSaveId = 2558;
constexpr int kPointIds[11] = {190, 193, 195, 197, 199, 202, 204, 206, 208, 210, 213};
// Tones at k * 255 / 10, halves rounded up: k = 1 gives 25.5, so 26; k = 2 gives 51.
constexpr int kPointIndex[11] = {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255};

}  // namespace pwtest
