#pragma once

// The application's progress bar: a gradient of two or more colours, the
// percentage or the position as text in two colours (over the bar and over
// the background), growth in reverse, and a snake mode in which a block of
// fixed length runs along the bar and wraps.

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "cylmain/controls/progress_math.h"
#include "framework/control_factory.h"
#include "orv/export.h"

class QPainter;

class ORV_EXPORT CProgressCtrlX : public QWidget {
 public:
  // Style bits.
  static constexpr uint32_t kVertical = 0x0004;
  static constexpr uint32_t kShowPercent = 0x0100;
  static constexpr uint32_t kShowPosition = 0x0200;
  static constexpr uint32_t kTextOnBar = 0x1000;     // centred on the bar, not in the control
  static constexpr uint32_t kGradientOnBar = 0x2000; // the gradient stretched over the bar only
  static constexpr uint32_t kReverse = 0x4000;
  static constexpr uint32_t kSnake = 0x8000;

  explicit CProgressCtrlX(QWidget* parent = nullptr);

  uint32_t Style() const { return style_; }
  void SetStyle(uint32_t style);

  void SetRange(int lower, int upper);
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  int Pos() const { return pos_; }
  // Each returns the previous position.
  int SetPos(int pos);
  int OffsetPos(int delta);
  int StepIt();
  int SetStep(int step);
  int Step() const { return step_; }

  // One colour for the whole bar, or a gradient from the first to the second.
  void SetBarColor(QColor colour, QColor second = QColor());
  // At least two colours; fewer are refused (false).
  bool SetGradientColors(const std::vector<QColor>& colours);
  const std::vector<QColor>& GradientColors() const { return gradient_; }
  void SetBkColor(QColor colour);
  // An invalid colour over the background takes the one over the bar.
  void SetTextColors(QColor overBar, QColor overBackground = QColor());
  // bits: kShowPercent or kShowPosition (both are replaced). An empty format
  // or no bits clears both and the format.
  void SetTextFormat(const QString& format, uint32_t bits);
  const QString& TextFormat() const { return format_; }
  // The text shown, empty when none (the format, else "%d%%" or "%d").
  QString BarText() const;

  int TailPosition() const { return tailPosition_; }
  int TailSize() const { return tailSize_; }

  // For the control factory: vertical when the template says so.
  static framework::ControlFactory::Creator Creator();

 protected:
  struct DrawRecord {
    QPainter& painter;
    uint32_t style;
    QRect area;
    int pos, lower, upper;
  };
  virtual void DrawMultiGradient(const DrawRecord& record, progress::Span gradient, progress::Span clip);
  virtual void DrawGradient(const DrawRecord& record, progress::Span span, progress::Span clip, QColor from,
                            QColor to);
  virtual void DrawBarText(const DrawRecord& record, progress::Span full, progress::Span bar);
  // The text with its bottom centre at anchor, clipped to the span.
  virtual void DrawClippedText(const DrawRecord& record, progress::Span span, const QString& text,
                               QPoint anchor);
  // Handled only in snake mode; returns the previous position then.
  virtual bool SetSnakePos(int value, bool relative, int* previous);

  void paintEvent(QPaintEvent* event) override;

 private:
  QRect SpanRect(const DrawRecord& record, progress::Span span) const;
  int SetStandardPos(int pos);

  std::vector<QColor> gradient_;
  QColor background_;
  QColor textOverBar_;
  QColor textOverBackground_;
  int tailPosition_ = 0;
  int tailSize_ = 40;
  int step_ = 10;
  uint32_t style_ = 0;
  int lower_ = 0;
  int upper_ = 100;
  int pos_ = 0;
  QString format_;
};
