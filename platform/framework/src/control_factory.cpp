/*
 * Keeps creators for special controls by dialog and control id, and makes the widget when asked;
 * registering a pair again replaces its creator.
 */
#include "framework/control_factory.h"

namespace framework {

ControlFactory& ControlFactory::Global() {
  // Built on first use, so registration from static initialisers works in any order.
  static ControlFactory factory;
  return factory;
}

void ControlFactory::Register(int dialogId, int controlId, Creator creator) {
  if (creator)
    creators_[{dialogId, controlId}] = std::move(creator);
  else
    Unregister(dialogId, controlId);
}

void ControlFactory::Unregister(int dialogId, int controlId) { creators_.erase({dialogId, controlId}); }

bool ControlFactory::Has(int dialogId, int controlId) const { return creators_.count({dialogId, controlId}) != 0; }

QWidget* ControlFactory::Create(int dialogId, const uires::ControlTemplate& control, QWidget* parent) const {
  auto it = creators_.find({dialogId, control.id});
  // A null result means that no creator is registered for the pair, or that the creator itself
  // returned null.
  return it == creators_.end() ? nullptr : it->second(control, parent);
}

}  // namespace framework
