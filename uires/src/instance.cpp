// The module's entry point and its instance handle.

#include <dlfcn.h>

#include <cstdio>

#include "uires/uires.h"

namespace {

HINSTANCE g_instance = nullptr;

// Runs when the module is loaded, as the process-attach of the entry point.
__attribute__((constructor)) void OnProcessAttach() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OnProcessAttach), &info) != 0 && info.dli_fbase != nullptr) {
    g_instance = info.dli_fbase;
  } else {
    g_instance = static_cast<void*>(&g_instance);  // still unique to this module
  }
  // The debug string of the entry point; stderr is the debug channel here.
  std::fputs("ORVLYXRC initializing\n", stderr);
}

}  // namespace

extern "C" HINSTANCE ORVLYXRC_GetInstanceHandle() { return g_instance; }
