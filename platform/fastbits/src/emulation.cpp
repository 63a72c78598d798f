#include <atomic>

#include "fastbits/fastbits.h"

namespace {
// Set by the driver's thread, possibly read from the monitor thread.
std::atomic<BOOL> g_emulation{FALSE};
}  // namespace

void ASM_SetEmulation(BOOL emulation) { g_emulation.store(emulation ? TRUE : FALSE); }

BOOL ASM_GetEmulation() { return g_emulation.load(); }
