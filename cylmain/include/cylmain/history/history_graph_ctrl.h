#pragma once

// A strip chart: any number of integer curves drawn with a grid and a legend
// into off-screen images, scrolled horizontally. Charts can be linked, so
// that one chart's scroll bar moves them all.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "orv/export.h"

class QScrollBar;

class ORV_EXPORT CHistoryGraphCtrl : public QWidget {
 public:
  static constexpr int kScrollBarId = 101;

  explicit CHistoryGraphCtrl(QWidget* parent = nullptr);
  ~CHistoryGraphCtrl() override;

  // The new curve's index.
  int AddCurve(const QString& name, QColor colour);
  // A curve index that does not exist is ignored.
  void AddValue(int curve, int32_t value);
  // A whole curve at once, as a series of AddValue calls would leave it.
  void SetValues(int curve, std::vector<int32_t> values);
  void SetRange(int minimum, int maximum);
  // Pixels per value; at least 1.
  void SetStep(int pixels);
  void SetGridSpacing(int value);
  void SetBackgroundColor(QColor colour);
  void SetGridColor(QColor colour);
  void SetTextColor(QColor colour);
  void SetLegendSize(int size);
  void SetLegendLeft(bool left);
  // The other chart follows this one's scrolling and loses its scroll bar.
  void LinkGraph(CHistoryGraphCtrl* other);
  void ShowScrollBar(bool show);

  // ---- state, for the dialog and tests
  int CurveCount() const { return static_cast<int>(curves_.size()); }
  const std::vector<int32_t>& Values(int curve) const;
  QString CurveName(int curve) const;
  QColor CurveColor(int curve) const;
  // The largest value count of all curves.
  int ValueCount() const { return valueCount_; }
  int Page() const { return page_; }
  int Position() const { return position_; }
  int Offset() const { return offset_; }
  bool FollowNewest() const { return followNewest_; }
  bool LegendLeft() const { return legendLeft_; }
  int LegendSize() const { return legendSize_; }
  int ScrollBarHeight() const { return scrollBarHeight_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int Step() const { return step_; }
  int GridSpacing() const { return gridSpacing_; }
  QColor BackgroundColor() const { return background_; }
  QColor GridColor() const { return gridColour_; }
  QColor TextColor() const { return textColour_; }
  QRect GraphRect() const { return graphRect_; }
  QRect LegendRect() const { return legendRect_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  const std::vector<QPointer<CHistoryGraphCtrl>>& LinkedGraphs() const { return linked_; }

  // What dragging the scroll box to the position does.
  void OnScroll(int position);
  // What releasing the End key does.
  void OnEndKey();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  struct Curve {
    QString name;
    QColor colour;
    std::vector<int32_t> values;
  };

  void Invalidate();
  // The scroll range follows the longest curve.
  void CountValues(size_t size);
  void Layout();
  void SyncScrollBar();
  // Position, offset and follow-newest as a scroll of the leading chart left them.
  void TakeScroll(int position, int offset, bool followNewest);
  void PaintGraph();
  void PaintLegend();

  QScrollBar* scrollBar_ = nullptr;
  int scrollRange_ = 0;  // the scroll information kept here; the widget gets a valid copy
  int page_ = 0;
  int position_ = 0;
  QRect graphRect_;
  QRect legendRect_;
  int scrollBarHeight_ = 0;
  int minimum_ = 0;
  int maximum_ = 100;
  int step_ = 5;
  int gridSpacing_ = 5;
  int offset_ = 0;
  int legendSize_ = 0;
  bool followNewest_ = true;
  bool legendLeft_ = false;
  QColor gridColour_{0, 128, 0};
  QColor background_{0, 0, 0};
  QColor textColour_{255, 255, 0};
  std::vector<Curve> curves_;
  int valueCount_ = 0;
  std::vector<QPointer<CHistoryGraphCtrl>> linked_;
  QImage graphImage_;
  QImage legendImage_;
  bool updatePending_ = false;
  bool syncing_ = false;
};
