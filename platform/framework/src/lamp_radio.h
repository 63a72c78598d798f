#pragma once

// A radio button used as a lamp: its check state belongs to the code. It is
// never exclusive with its neighbours; a click sets an auto radio and leaves
// a fixed one as it is.

#include <QRadioButton>

namespace framework {

class LampRadio : public QRadioButton {
 public:
  LampRadio(const QString& text, bool clickSets, QWidget* parent)
      : QRadioButton(text, parent), clickSets_(clickSets) {
    setAutoExclusive(false);
  }

 protected:
  void nextCheckState() override {
    if (clickSets_) setChecked(true);
  }

 private:
  bool clickSets_;
};

}  // namespace framework
