#pragma once

// The main window's title: the frame title, a blank and a suffix that a
// derived frame supplies. The window manager draws the caption itself.

#include <QString>

#include "cylmain/frame/pers_frame.h"
#include "orv/export.h"

class ORV_EXPORT CShadedFrame : public CPersFrame {
 public:
  explicit CShadedFrame(QWidget* parent = nullptr);

  void SetFrameTitle(const QString& title);
  const QString& FrameTitle() const { return title_; }
  // Window title = frame title + " " + GetTitleSuffix().
  void OnUpdateFrameTitle();

 protected:
  // The document's title, "Untitled" without a document or with an empty title.
  virtual QString GetTitleSuffix() const;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QString title_;
};
