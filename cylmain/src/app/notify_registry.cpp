/*
 * Keeps listener pointers in fixed slots and passes an event to the listeners whose own table
 * lists its number.
 */
#include "cylmain/app/notify_registry.h"

#include <cstring>

namespace {
// A table longer than this is taken as unterminated.
constexpr int kMaxEntries = 256;
}  // namespace

bool CNotifyRegistry::Register(INotifyListener* listener) {
  if (!listener) return false;
  for (auto& slot : slots_)
    if (slot == listener) return true;
  // Runs after the duplicate search, so a listener in a later slot is not entered again in a free
  // earlier one.
  for (auto& slot : slots_) {
    if (!slot) {
      slot = listener;
      return true;
    }
  }
  return false;
}

void CNotifyRegistry::Unregister(INotifyListener* listener) {
  for (auto& slot : slots_)
    if (slot == listener) slot = nullptr;
}

void CNotifyRegistry::Send(WORD event, const void* eventData) {
  for (INotifyListener* listener : slots_) {
    if (!listener) continue;
    const WORD* table = listener->GetEventTable();
    if (!table) continue;
    const WORD entrySize = table[0];
    if (entrySize < 2 * sizeof(WORD) || entrySize % sizeof(WORD) != 0) continue;
    const size_t stride = entrySize / sizeof(WORD);
    for (int i = 0; i < kMaxEntries; ++i) {
      // An entry size of 8 bytes gives a stride of 4, so numbers sit at words 1, 5 and 9.
      const WORD number = table[i * stride + 1];
      if (number == 0) break;
      if (number == event) listener->OnEvent(i, eventData);
    }
  }
}
