#pragma once

// Creates the code's own control classes at build time, keyed by dialog id
// and control id, as the code registers its window classes before the
// dialogs are made.

#include <functional>
#include <map>
#include <utility>

#include "orv/export.h"
#include "uires/resource_types.h"

class QWidget;

namespace framework {

class ORV_EXPORT ControlFactory {
 public:
  // Makes the widget for the control as a child of parent; nullptr lets the
  // builder make its standard widget.
  using Creator = std::function<QWidget*(const uires::ControlTemplate& control, QWidget* parent)>;

  // The factory the builder uses unless told otherwise.
  static ControlFactory& Global();

  void Register(int dialogId, int controlId, Creator creator);
  void Unregister(int dialogId, int controlId);
  bool Has(int dialogId, int controlId) const;
  QWidget* Create(int dialogId, const uires::ControlTemplate& control, QWidget* parent) const;

 private:
  std::map<std::pair<int, int>, Creator> creators_;
};

}  // namespace framework
