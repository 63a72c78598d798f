/*
 * Keeps the newest rows of a repeating pattern in a ring that is filled backwards, so older rows
 * lie at rising indices after the current slot. Row first looks for a slot whose tag matches, then
 * decides between a new row, which moves the ring on through Push, and a look back, which goes to
 * a separate slot and leaves the ring alone. Enable has to succeed before Row can deliver
 * anything.
 */
#include "layer/layer_row_ring.h"

#include <new>

bool CLayerRowRing::Enable(DWORD slots, DWORD slotBytes) {
  Disable();
  if (slots == 0) return true;
  std::vector<Slot> made;
  try {
    // The extra slot becomes the look-back slot.
    made.resize(slots + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Slot& slot : made) {
    slot.buffer.reset(new (std::nothrow) CBuffer(slotBytes));
    if (!slot.buffer || !slot.buffer->IsValid()) return false;
  }
  m_lookBack = std::move(made.back());
  made.pop_back();
  m_slots = std::move(made);
  m_slotBytes = slotBytes;
  return true;
}

void CLayerRowRing::Disable() {
  m_slots.clear();
  m_slotBytes = 0;
  m_lookBack = Slot();
  Forget();
}

void CLayerRowRing::Forget() {
  for (Slot& slot : m_slots) slot.tag = -1, slot.length = 0;
  m_lookBack.tag = -1;
  m_newest = -1;
  m_current = 0;
  m_repeat = 0;
  m_nearEnd = false;
}

int64_t CLayerRowRing::SlotOf(int64_t absolute) const {
  const int64_t n = static_cast<int64_t>(m_slots.size());
  // With 4 slots, current 3 and newest 10, row 8 lies in slot (3 + 2) % 4 = 1.
  return (static_cast<int64_t>(m_current) + (m_newest - absolute)) % n;
}

bool CLayerRowRing::Fill(Slot& slot, DWORD row, const Reader& read) {
  // The tag stays -1 if the read fails, so a half-filled slot is not taken for a row.
  slot.tag = -1;
  slot.length = 0;
  DWORD length = 0;
  if (read(row, slot.buffer->GetData(), slot.buffer->GetSize(), length)) {
    slot.length = length;
    return true;
  }
  if (length <= slot.buffer->GetSize()) return false;
  std::unique_ptr<CBuffer> larger(new (std::nothrow) CBuffer(length));
  if (!larger || !larger->IsValid()) return false;
  slot.buffer = std::move(larger);
  if (!read(row, slot.buffer->GetData(), slot.buffer->GetSize(), length)) return false;
  slot.length = length;
  return true;
}

const BYTE* CLayerRowRing::Push(int64_t absolute, DWORD row, DWORD patternRows, const Reader& read,
                                DWORD& length) {
  const DWORD n = static_cast<DWORD>(m_slots.size());
  m_current = (m_current + n - 1) % n;
  Slot& slot = m_slots[m_current];
  m_newest = absolute;
  m_nearEnd = static_cast<int64_t>(row) > static_cast<int64_t>(patternRows) - 5;
  if (!Fill(slot, row, read)) return nullptr;
  slot.tag = absolute;
  length = slot.length;
  return slot.buffer->GetData();
}

const BYTE* CLayerRowRing::Row(DWORD row, DWORD patternRows, const Reader& read, DWORD& length) {
  length = 0;
  const int64_t r = patternRows, n = static_cast<int64_t>(m_slots.size());
  if (n == 0 || r == 0 || row >= patternRows) return nullptr;
  if (m_newest >= 0) {
    // Tries this repeat and the one before, since rows just before the wrap may still be held.
    for (int64_t u = m_repeat; u >= 0 && u + 1 >= static_cast<int64_t>(m_repeat); --u) {
      const int64_t a = r * u + row;
      if (m_newest - n < a && a <= m_newest) {
        const Slot& slot = m_slots[static_cast<size_t>(SlotOf(a))];
        if (slot.tag == a) {
          length = slot.length;
          return slot.buffer->GetData();
        }
      }
    }
  }
  int64_t a = m_newest < 0 ? row : r * m_repeat + row;
  bool lookBack = false;
  if (m_newest >= 0 && a <= m_newest) {
    // Behind the newest row: the next repeat when the pattern just ended,
    // otherwise a look further back than the ring reaches.
    if (m_nearEnd) {
      // With 100 rows and 98 as the newest, row 1 becomes absolute row 101 of the next repeat.
      ++m_repeat;
      a += r;
    } else {
      lookBack = true;
    }
  } else if (m_newest >= 0 && a - r >= 0 && m_newest - (a - r) < a - m_newest) {
    // With 100 rows, repeat 1 and newest 101, row 95 is 6 back as row 95 but 94 ahead as row 195.
    lookBack = true;  // the previous repeat's row is nearer than this one's
  }
  if (lookBack) {
    if (!Fill(m_lookBack, row, read)) return nullptr;
    length = m_lookBack.length;
    return m_lookBack.buffer->GetData();
  }
  if (m_newest >= 0 && a - m_newest == 2) {
    // One row was skipped: it is read too, so the ring stays unbroken.
    const DWORD skipped = row == 0 ? patternRows - 1 : row - 1;
    DWORD skippedLength = 0;
    if (!Push(a - 1, skipped, patternRows, read, skippedLength)) return nullptr;
  }
  return Push(a, row, patternRows, read, length);
}
