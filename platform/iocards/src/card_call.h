#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "machine.h"

namespace iocards {

// The frame of every card call: the machine locked, its clock moved on a
// little, the call traced.
class CardCall {
 public:
  explicit CardCall(const char* name, const std::string& argument = {})
      : m(Machine::Get()), lock_(m.mutex) {
    now = m.Tick();
    m.Trace(argument.empty() ? std::string(name) : std::string(name) + " " + argument);
  }
  Machine& m;
  uint64_t now = 0;

 private:
  std::lock_guard<std::mutex> lock_;
};

inline std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Copies an answer into the caller's buffer; false when it does not fit.
inline bool CopyAnswer(const std::string& answer, char* out, size_t size) {
  if (!out || size == 0) return false;
  if (answer.size() + 1 > size) {
    out[0] = '\0';
    return false;
  }
  answer.copy(out, answer.size());
  out[answer.size()] = '\0';
  return true;
}

// The I/O card's channel and the Vesk channel carry commands alike: the call
// traced under its name, the text handed to the machine on that channel.
inline bool SendOn(const char* channel, const char* call, const char* text) {
  CardCall c(call, text ? text : "");
  return c.m.Command(channel, text, false, nullptr);
}

inline bool ReceiveOn(const char* channel, const char* call, const char* text, char* answer, size_t size) {
  CardCall c(call, text ? text : "");
  std::string a;
  return c.m.Command(channel, text, true, &a) && CopyAnswer(a, answer, size);
}

}  // namespace iocards
