#pragma once

// The row cache of a layer file. The engine asks for the rows 0 .. R - 1 of
// an endlessly repeated pattern, over and over, now and then skipping a row or
// looking back a few. The ring keeps the newest N rows, each slot tagged with
// the absolute number R x repeat + row it holds, so a slot serves only the
// row it was filled with.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orv/wintypes.h"
#include "patternio/row_buffer.h"

class CLayerRowRing {
 public:
  // Fills room bytes at dst with the row and gives its length; on a failure
  // gives the length the row needs (0 when it cannot be read at all).
  using Reader = std::function<bool(DWORD row, BYTE* dst, DWORD room, DWORD& length)>;

  // N slots of slotBytes each; false (and no ring) when memory is short.
  bool Enable(DWORD slots, DWORD slotBytes);
  void Disable();
  // Forgets the rows held, keeping the slots (the rows of another screen follow).
  void Forget();
  bool IsOn() const { return !m_slots.empty(); }
  DWORD Slots() const { return static_cast<DWORD>(m_slots.size()); }
  // The bytes a slot was made with (0 without a ring).
  DWORD SlotBytes() const { return m_slotBytes; }
  // The bytes the slots hold on to, look-back slot and buffer slack included.
  uint64_t ReservedBytes() const {
    uint64_t bytes = m_lookBack.buffer ? m_lookBack.buffer->GetCapacity() : 0;
    for (const Slot& slot : m_slots) bytes += slot.buffer ? slot.buffer->GetCapacity() : 0;
    return bytes;
  }
  DWORD RepeatCount() const { return m_repeat; }

  // The row of a pattern of R rows: from its slot, or read into the next one.
  // Null when the reader failed.
  const BYTE* Row(DWORD row, DWORD patternRows, const Reader& read, DWORD& length);

 private:
  struct Slot {
    std::unique_ptr<CBuffer> buffer;
    DWORD length = 0;
    int64_t tag = -1;  // absolute row held, -1 none
  };

  int64_t SlotOf(int64_t absolute) const;
  // Reads the row into the slot, growing it once when the row is longer.
  static bool Fill(Slot& slot, DWORD row, const Reader& read);
  const BYTE* Push(int64_t absolute, DWORD row, DWORD patternRows, const Reader& read, DWORD& length);

  std::vector<Slot> m_slots;
  Slot m_lookBack;  // a row older than the ring holds
  DWORD m_slotBytes = 0;
  int64_t m_newest = -1;
  DWORD m_current = 0;
  DWORD m_repeat = 0;
  bool m_nearEnd = false;  // the newest row is one of the pattern's last four
};
