#pragma once

// What the parameter form's edit and combo share: the parameter id, whether
// the user changed the content since the focus came, the Enter-moves-on
// switch, the finished notice to the parent and the state frame.

#include <QColor>
#include <cstdint>

#include "orv/export.h"

class QWidget;

// What a parameter control asks of the window it sits in. The questions go
// to the parent, then to the grandparent; the notice goes to the parent.
class ORV_EXPORT IControlParent {
 public:
  virtual ~IControlParent();
  // The user finished editing: take the control's text. Arrives queued,
  // after the focus has moved on.
  virtual void OnEditFinished(uint16_t paramId, QWidget* control) = 0;
  virtual bool IsParamInError(uint16_t paramId, QWidget* control) = 0;
  virtual bool HasParamWarning(uint16_t paramId, QWidget* control) = 0;
};

enum class ControlState { Normal, Warning, Error };

class ORV_EXPORT CControlBase {
 public:
  uint16_t ParamId() const { return paramId_; }
  void SetParamId(uint16_t id) { paramId_ = id; }
  bool IsChanged() const { return changed_ != 0; }
  void SetChanged(bool changed) { changed_ = changed ? 1 : 0; }
  bool EnterMovesOn() const { return enterMovesOn_ != 0; }
  void SetEnterMovesOn(bool on) { enterMovesOn_ = on ? 1 : 0; }
  // A number field reads a typed decimal comma as a point; a text field
  // (a remark) keeps its commas.
  bool IsNumeric() const { return numeric_; }
  void SetNumeric(bool numeric) { numeric_ = numeric; }

  // The first yes of: parent error, parent warning, grandparent error,
  // grandparent warning.
  ControlState AskState(QWidget* self) const;
  // Queued to the parent; nothing when the parent or the control is gone by
  // then, or when the edit was taken meanwhile (CancelNotice).
  void PostEditFinished(QWidget* self);
  void CancelNotice() { noticePending_ = false; }
  // A one-pixel outline one pixel inside the widget, in the state's colour.
  void DrawStateFrame(QWidget* self) const;

 protected:
  CControlBase() = default;
  ~CControlBase() = default;

 private:
  uint16_t paramId_ = 0;
  int changed_ = 0;
  int enterMovesOn_ = 0;
  bool numeric_ = true;
  bool noticePending_ = false;
};

ORV_EXPORT QColor StateFrameColor(ControlState state);
