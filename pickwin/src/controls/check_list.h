#pragma once

// The extension list of Choose pattern: a list whose items each carry a check
// box. The states are kept beside the list, so that a toggle by the user
// (click on the box, or the space key) is told apart from any other change
// and reported to the owner.

#include <QListWidget>
#include <functional>
#include <vector>

#include "framework/control_factory.h"

class CCheckList : public QListWidget {
 public:
  explicit CCheckList(QWidget* parent = nullptr);
  static framework::ControlFactory::Creator Creator();

  // Called with the item after the user toggled it.
  void SetNotify(std::function<void(int item)> notify) { notify_ = std::move(notify); }

  // Appends an unchecked item; its index.
  int AddString(const QString& text);
  // The item, or -1 for an invalid one. The owner is not notified.
  int SetCheck(int item, int state, bool redraw = true);
  // 0 or 1; -1 for an invalid item.
  int GetCheck(int item) const;
  // The first item whose text begins with text (ignoring case); -1 when none.
  int FindString(const QString& text) const;

 private:
  void OnItemChanged(QListWidgetItem* item);

  std::vector<int> states_;
  std::function<void(int)> notify_;
  bool setting_ = false;
};
