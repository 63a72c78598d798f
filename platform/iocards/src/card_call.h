#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>

#include "machine.h"

namespace iocards {

// The argument of a traced call, turned into text only when the trace is
// kept, so that a long run without records formats nothing.
class TraceArg {
 public:
  TraceArg() = default;
  TraceArg(const char* text) : text_(text ? text : ""), kind_(Kind::Text) {}
  template <typename I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  TraceArg(I number) : number_(static_cast<long long>(number)), kind_(Kind::Number) {}
  TraceArg(double value) : value_(value), kind_(Kind::Value) {}

  std::string Entry(const char* name) const {
    std::string s(name);
    char buf[32];
    switch (kind_) {
      case Kind::None: return s;
      case Kind::Text:
        if (*text_) s.append(" ").append(text_);
        return s;
      case Kind::Number: std::snprintf(buf, sizeof buf, " %lld", number_); break;
      case Kind::Value: std::snprintf(buf, sizeof buf, " %.2f", value_); break;
    }
    return s + buf;
  }

 private:
  enum class Kind { None, Text, Number, Value };
  const char* text_ = "";
  long long number_ = 0;
  double value_ = 0.0;
  Kind kind_ = Kind::None;
};

// The frame of every card call: the machine locked, its clock moved on a
// little, the call traced while recording.
class CardCall {
 public:
  explicit CardCall(const char* name, TraceArg argument = {}) : m(Machine::Get()), lock_(m.mutex) {
    now = m.Tick();
    if (m.trace.On()) m.trace.Push(argument.Entry(name));
  }
  Machine& m;
  uint64_t now = 0;

 private:
  std::lock_guard<std::mutex> lock_;
};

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
  CardCall c(call, text);
  return c.m.Command(channel, text, false, nullptr);
}

inline bool ReceiveOn(const char* channel, const char* call, const char* text, char* answer, size_t size) {
  CardCall c(call, text);
  std::string a;
  return c.m.Command(channel, text, true, &a) && CopyAnswer(a, answer, size);
}

}  // namespace iocards
