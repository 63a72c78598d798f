#pragma once

// One green character on black in a framed cell, and a row of such cells
// driven from one text.

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "framework/control_factory.h"
#include "orv/export.h"

class ORV_EXPORT CLEDControl : public QWidget {
 public:
  explicit CLEDControl(QWidget* parent = nullptr);

  // The character shown is the value plus '0', modulo 256. Repaints only on
  // a change.
  void SetDigit(uint16_t value);
  uint16_t Digit() const { return value_; }
  QChar Character() const { return QChar(static_cast<char16_t>((value_ + '0') % 256)); }

  static framework::ControlFactory::Creator Creator();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint16_t value_ = 0;
};

class ORV_EXPORT CLEDGroup {
 public:
  static constexpr int kMaxCells = 10;

  // Puts a cell in place of each of the parent's controls with the given ids
  // (at most ten); an id the parent does not have leaves its slot empty.
  CLEDGroup(QWidget* parent, const uint32_t* ids, int count);
  ~CLEDGroup();
  CLEDGroup(const CLEDGroup&) = delete;
  CLEDGroup& operator=(const CLEDGroup&) = delete;

  // At most count characters are taken; only cells whose character changed
  // repaint.
  void SetText(const char* text);
  const char* Text() const { return text_.data(); }
  CLEDControl* Cell(int index) const;
  int Count() const { return count_; }

 private:
  std::array<char, kMaxCells + 1> text_{};
  std::array<uint32_t, kMaxCells> ids_{};
  int count_;
  QWidget* parent_;
  // Guarded: the parent may end first and take the cells with it.
  std::array<QPointer<CLEDControl>, kMaxCells> cells_{};
};
