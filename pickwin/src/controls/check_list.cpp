/*
 * Keeps a 0 or 1 state per row beside Qt's check boxes and compares the two whenever an item
 * changes. Code that alters an item raises a guard flag around the Qt call, so the callback hears
 * only of boxes whose state the user changed.
 */
#include "controls/check_list.h"

CCheckList::CCheckList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { OnItemChanged(item); });
}

framework::ControlFactory::Creator CCheckList::Creator() {
  return [](const uires::ControlTemplate&, QWidget* parent) -> QWidget* { return new CCheckList(parent); };
}

int CCheckList::AddString(const QString& text) {
  auto* item = new QListWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  // Pushed before addItem, so the new row has its state from the moment it exists.
  states_.push_back(0);
  setting_ = true;
  addItem(item);
  setting_ = false;
  return count() - 1;
}

int CCheckList::SetCheck(int item, int state, bool redraw) {
  if (item < 0 || item >= count() || static_cast<size_t>(item) >= states_.size()) return -1;
  states_[static_cast<size_t>(item)] = state ? 1 : 0;
  // setCheckState emits itemChanged at once; the flag makes OnItemChanged return before it
  // notifies.
  setting_ = true;
  this->item(item)->setCheckState(state ? Qt::Checked : Qt::Unchecked);
  setting_ = false;
  if (redraw) viewport()->update();
  return item;
}

int CCheckList::GetCheck(int item) const {
  if (item < 0 || static_cast<size_t>(item) >= states_.size()) return -1;
  return states_[static_cast<size_t>(item)];
}

int CCheckList::FindString(const QString& text) const {
  for (int i = 0; i < count(); ++i)
    if (item(i)->text().startsWith(text, Qt::CaseInsensitive)) return i;
  return -1;
}

void CCheckList::OnItemChanged(QListWidgetItem* changed) {
  if (setting_) return;
  const int index = row(changed);
  if (index < 0 || static_cast<size_t>(index) >= states_.size()) return;
  const int state = changed->checkState() == Qt::Unchecked ? 0 : 1;
  if (state == states_[static_cast<size_t>(index)]) return;  // text or other data, not the box
  // Stored before the callback runs, because the owner reads the new state back through GetCheck.
  states_[static_cast<size_t>(index)] = state;
  if (notify_) notify_(index);
}
