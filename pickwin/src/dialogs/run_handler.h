#pragma once

#include <functional>

namespace pickwin {

// Runs a handler so that nothing it throws reaches the event loop: memory
// shortage is shown as error 5, anything else logged with where it happened.
void RunHandler(const char* where, const std::function<void()>& handler);

}  // namespace pickwin
