#pragma once

// The serial line to the laser controller. The monitor talks to it through
// this interface only, so tests can put a fake or a pseudo-terminal behind it.

#include <memory>
#include <string>

#include "orv/export.h"

class ORV_EXPORT ILaserPort {
 public:
  virtual ~ILaserPort() = default;
  // Up to count bytes within 1 ms per byte plus 10 ms; the number read, -1
  // when the line failed or hung up (a pulled adapter).
  virtual int Read(void* buffer, int count) = 0;
  // Up to count of the bytes that are there now, without waiting; -1 as Read.
  virtual int ReadWaiting(void* buffer, int count) = 0;
  // One byte; false when it was not written.
  virtual bool WriteByte(unsigned char byte) = 0;
  // Drops what is waiting in both directions.
  virtual void Purge() = 0;
};

// "Settings"/"LaserPort", default "/dev/ttyS0".
ORV_EXPORT std::string LaserPortPath();

// Opens the line exclusively, raw 115200 8N1, DTR off where the line has one.
// Null, with what failed in *error, when it cannot be opened or set up.
ORV_EXPORT std::unique_ptr<ILaserPort> OpenSerialLaserPort(const std::string& path, std::string* error);
