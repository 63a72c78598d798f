#pragma once

// Routes a command id along the chain view, document, frame, application: the
// first target with a handler takes it. Updates follow the same chain; a
// command nobody handles and nobody updates shows disabled.

#include <functional>
#include <vector>

#include "framework/command_target.h"
#include "orv/export.h"

namespace framework {

class ORV_EXPORT CommandRouter {
 public:
  using Chain = std::function<std::vector<CommandTarget*>()>;

  CommandRouter() = default;
  explicit CommandRouter(Chain chain) : chain_(std::move(chain)) {}
  virtual ~CommandRouter();

  void SetChain(Chain chain) { chain_ = std::move(chain); }

  // True when a target handled it.
  virtual bool Route(int id);
  // The state of the command after the chain's update handlers.
  virtual CommandUI Update(int id);

 private:
  std::vector<CommandTarget*> Targets() const;
  Chain chain_;
};

}  // namespace framework
