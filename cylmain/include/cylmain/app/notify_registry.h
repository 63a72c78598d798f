#pragma once

// Listeners for the document's events (a chosen job file is one). A listener
// offers a table of equal-sized entries: the first word of the first entry is
// the entry size in bytes, the second word of each entry its event number,
// and an entry with event 0 ends the table.

#include <array>

#include "orv/export.h"
#include "orv/wintypes.h"

class INotifyListener {
 public:
  virtual ~INotifyListener() = default;
  virtual const WORD* GetEventTable() const = 0;
  virtual void OnEvent(int entryIndex, const void* eventData) = 0;
};

constexpr WORD EVENT_JOB_FILE = 101;

class ORV_EXPORT CNotifyRegistry {
 public:
  static constexpr int kSlots = 100;
  // False when every slot is taken.
  bool Register(INotifyListener* listener);
  void Unregister(INotifyListener* listener);
  // Every listener whose table names the event gets it with that entry's index.
  void Send(WORD event, const void* eventData);

 private:
  std::array<INotifyListener*, kSlots> slots_{};
};
