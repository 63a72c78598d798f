/*
 * Runs the one simulated machine that the card calls share. A call first brings the models to the
 * present through Tick and Update: drum, then finished blocks, then head and lens. Command then
 * looks up the text in the code table, switches the drum or hands on to the head or lens command,
 * and builds the answer. Moves by command and after blocks meet in MoveAxis, which records them
 * and either jumps or starts a timed move. Nothing here takes the mutex; CardCall holds it for the
 * length of a card call.
 */
#include "machine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "winsys/winsys.h"

namespace iocards {
namespace {
// The controller's vocabulary, the driver's table and the suction start time
// "Dd" the Output sheet sends: code and whether it answers.
struct Code {
  const char* code;
  bool answers;
};
constexpr Code kCodes[] = {
    {"2SVe", false}, {"2SVo", false}, {"Ba", false}, {"Bc", false}, {"Be", false},
    {"Bf", false},   {"Bo", false},   {"Bs", false}, {"Bu", false}, {"Cd", false},
    {"Cs", false},   {"Cu", false},   {"Dd", false}, {"Df", false}, {"Di", false}, {"Dk", true},
    {"Dl", false},   {"Dm", false},   {"Dn", false}, {"Do", false}, {"Dr", false},
    {"Ds", false},   {"Ep", false},   {"Fb", false}, {"Fc", false}, {"Fn", false},
    {"Fo", false},   {"Fp", false},   {"Fs", false}, {"Gc", true},  {"Gd", true},
    {"Ge", true},    {"Gf", true},    {"Gh", true},  {"Gr", true},  {"Gs", true},
    {"Gt", true},    {"Hb", false},   {"Hp", false}, {"Hs", false}, {"Ia", false},
    {"Ip", true},    {"Is", false},   {"Lf", false}, {"Lg", false}, {"Ln", false},
    {"Lr", false},   {"Ly", false},   {"Mb", false}, {"Mf", false}, {"Mn", false},
    {"Mo", false},   {"Pl", false},   {"Po", false}, {"Pp", false}, {"Pr", false},
    {"Ps", true},    {"Qu", false},   {"Rc", false}, {"Rd", false}, {"Re", false},
    {"Rf", false},   {"Rm", false},   {"Rn", true},  {"Ro", false}, {"Rp", true},
    {"Rs", false},   {"Rv", true},    {"Rx", true},  {"Sa", false}, {"Sb", false},
    {"Sc", false},   {"Sf", false},   {"So", false}, {"St", true},  {"Sv", false},
    {"Sw", false},   {"Sx", false},   {"Tm", false}, {"Ts", false}, {"Tv", true},
    {"Un", false},   {"Uo", false},   {"Wc", false}, {"Wd", true},  {"Wn", false},
    {"Wo", false},   {"Ws", false},   {"Xc0", false}, {"Xc1", false}, {"Yi0", false},
    {"Yi1", false},
};

// Splits "Fp000120" into the longest known code and its argument digits.
const Code* FindCode(const std::string& text, std::string* digits) {
  // With no match the digits stay untouched and the result is null, which Command turns into a
  // refusal. What follows the code is not checked here.
  const Code* best = nullptr;
  size_t bestLen = 0;
  for (const auto& c : kCodes) {
    size_t n = std::char_traits<char>::length(c.code);
    if (n > bestLen && text.compare(0, n, c.code) == 0) {
      best = &c;
      bestLen = n;
    }
  }
  if (best) *digits = text.substr(bestLen);
  return best;
}

// Empty text passes, so callers check the length too.
bool AllDigits(const std::string& s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Entries per record that a diagnostic run asks for; none by default.
size_t RecordEntriesFromEnvironment() {
  const char* value = std::getenv("ORV_MACHINE_RECORDS");
  if (!value || !*value) return 0;
  char* end = nullptr;
  unsigned long long n = std::strtoull(value, &end, 10);
  return end && *end == '\0' ? static_cast<size_t>(n) : 0;
}

}  // namespace

Machine& Machine::Get() {
  static Machine machine;
  return machine;
}

Machine::Machine() { ResetLocked(); }

void Machine::ResetLocked() {
  faults = Faults{};
  cardsCreated = false;
  emulation = false;
  drum.Reset();
  // Reset has replaced the whole drum, ramp included, so the ramp is set after it.
  drum.rampPerSecond = geometry.drumRampRpmPerSecond;
  head.stepsPerSecond = geometry.headStepsPerSecond;
  head.Place(geometry.headStart);
  lens.stepsPerSecond = geometry.lensStepsPerSecond;
  lens.Place(geometry.lensStart);
  headDirection = 0;
  headSpeedHigh = false;
  focusVolts = 0.0;
  lensNotDone = lensOffSensor = 0;
  flcPulses = 0;
  laserPulse = false;
  statusWord = 0x0801;
  answerOverrides.clear();
  cardMemoryBytes = geometry.cardMemoryBytes;
  laser.Reset(geometry.bankCount, cardMemoryBytes);
  trace.Clear();
  commands.Clear();
  moves.Clear();
  laser.Records().Clear();
  SetRecording(RecordEntriesFromEnvironment());
}

void Machine::SetRecording(size_t entries) {
  recordEntries = entries;
  trace.SetCapacity(entries);
  commands.SetCapacity(entries);
  moves.SetCapacity(entries);
  laser.Records().SetCapacity(entries);
}

uint64_t Machine::Tick() {
  winsys::NotePoll();
  return Update();
}

uint64_t Machine::Update() {
  uint64_t now = winsys::NowMs();
  // The order matters: block times need the current drum speed, and the head must still be at its
  // earlier time when blocks are settled, or the position recorded for a block would be too late.
  drum.Advance(now, faults.drumNoSpeed, emulation);
  AdvanceAfterBlocks(now);
  head.Advance(now);
  lens.Advance(now);
  return now;
}

void Machine::AdvanceAfterBlocks(uint64_t now) {
  LaserCardModel::Engraved done{};
  // While stalled, triggered blocks keep their banks, and writes fail once none is free.
  if (faults.cardStalled) return;
  // Several blocks may have ended since the last call; each is settled at its own end time.
  while (laser.NextEngraved(now, drum.Rpm(), &done)) {
    head.Advance(done.doneMs);
    if (BlockRecord* r = laser.Records().Find(done.record)) r->headSteps = head.Position();
    if (done.advanceSteps == 0) continue;
    // A move still under way goes on to its target, and the advance on top of it.
    int64_t base = head.Moving() ? head.Target() : head.Position();
    MoveAxis(head, "head", "advance", base + done.advanceSteps, done.doneMs);
  }
}

bool Machine::SensorActive(Sensor which) const {
  // A stuck sensor wins over the position; the others still follow the head, and at -400 both left
  // ones are active.
  if (which != Sensor::None && faults.stuckSensor == which) return true;
  int64_t p = head.Position();
  switch (which) {
    case Sensor::LeftSensor: return p <= geometry.leftSensorAt;
    case Sensor::LeftSwitch: return p <= geometry.leftSwitchAt;
    case Sensor::RightSensor: return p >= geometry.rightSensorAt;
    case Sensor::RightSwitch: return p >= geometry.rightSwitchAt;
    case Sensor::None: return false;
  }
  return false;
}

bool Machine::HeadOnAnySensor() const {
  return SensorActive(Sensor::LeftSensor) || SensorActive(Sensor::LeftSwitch) ||
         SensorActive(Sensor::RightSensor) || SensorActive(Sensor::RightSwitch);
}

void Machine::MoveAxis(AxisModel& axis, const char* name, std::string command, int64_t target, uint64_t now) {
  // A limit switch cuts the head's drive: no move goes past the switch of its
  // direction, and one cut short there leaves the switch active for the driver.
  if (&axis == &head) {
    // A move from 0 to -1000 ends at -400. A head already past the switch, where single steps can
    // bring it, is held only by the hard end at -800.
    const int64_t low = axis.Position() < geometry.leftSwitchAt ? geometry.headHardLeft : geometry.leftSwitchAt;
    const int64_t high = axis.Position() > geometry.rightSwitchAt ? geometry.headHardRight : geometry.rightSwitchAt;
    target = std::clamp(target, low, high);
  }
  // Recorded before the axis moves, while its position is still the start; the target is the
  // clamped one.
  if (moves.On()) moves.Push({now, name, std::move(command), axis.Position(), target});
  if (emulation)
    axis.Place(target);
  else
    axis.MoveTo(target, now);
}

void Machine::MoveHead(const std::string& command, int64_t target, uint64_t now) {
  MoveAxis(head, "head", command, target, now);
}

void Machine::MoveLens(const std::string& command, int64_t target, uint64_t now) {
  MoveAxis(lens, "lens", command, target, now);
}

bool Machine::HeadCommand(const std::string& code, const std::string& digits, uint64_t now) {
  if (code == "Hs") {
    head.Stop(now);
    return true;
  }
  int64_t pos = head.Position();
  int64_t unit = headSpeedHigh ? geometry.highSpeedFactor : 1;
  // Without digits both codes go the way last set as direction, not the way each takes with
  // digits.
  if (digits.empty()) {
    // Until the sensor of the direction set.
    MoveHead(code, headDirection == 1 ? geometry.rightSensorAt : geometry.leftSensorAt, now);
    return true;
  }
  if (digits.size() != 6 || !AllDigits(digits)) return false;
  int64_t steps = std::atoll(digits.c_str());
  bool right = code == "Fp";
  // Elsewhere than on that sensor, zero steps move nothing but still leave a record, with equal
  // start and end.
  if (steps == 0) {
    // Off the sensor: just past the one the head stands on.
    if (right && pos <= geometry.leftSensorAt)
      MoveHead(code, geometry.leftSensorAt + 1, now);
    else if (!right && pos >= geometry.rightSensorAt)
      MoveHead(code, geometry.rightSensorAt - 1, now);
    else if (moves.On())
      moves.Push({now, "head", code + digits, pos, pos});
    return true;
  }
  // "Fp000120" from 40000 goes to 40120, at high speed to 40600; "Hp" goes left.
  MoveHead(code + digits, right ? pos + steps * unit : pos - steps * unit, now);
  return true;
}

bool Machine::LensCommand(const std::string& code, const std::string& digits, uint64_t now) {
  // "Ro" alone is the Vesk controller's repeat position: nothing moves here.
  if (code == "Ro" && digits.empty()) return true;
  if (digits.size() != 6 || !AllDigits(digits)) return false;
  int64_t steps = std::atoll(digits.c_str());
  int64_t pos = lens.Position();
  if (code == "Ro") {
    // The back end cuts the move: 4000 steps back from 3000 stop at 0 and leave 1000 not done,
    // which "Ge" answers.
    int64_t target = pos - steps < 0 ? 0 : pos - steps;
    lensNotDone = steps - (pos - target);
    MoveLens(code + digits, target, now);
    return true;
  }
  if (steps == 0) {
    lensNotDone = 0;
    // On the back sensor, zero steps forward mean a move of 20 off it, which "Gr" answers;
    // elsewhere the target is the present position, which ends a lens move under way.
    lensOffSensor = pos <= 0 ? geometry.lensOffSensorSteps : 0;
    MoveLens(code + digits, pos + lensOffSensor, now);
    return true;
  }
  // 65000 steps forward from 3000 end at 65533, with 2467 left over.
  int64_t target = pos + steps > geometry.lensFrontLimit ? geometry.lensFrontLimit : pos + steps;
  lensNotDone = steps - (target - pos);
  MoveLens(code + digits, target, now);
  return true;
}

std::string Machine::AnswerFor(const std::string& code) {
  char buf[32];
  // A text set through SetAnswer comes before all else, the status word included.
  if (auto it = answerOverrides.find(code); it != answerOverrides.end()) return it->second;
  if (code == "St") {
    // 0x0801 goes out as 0x01, 0x08. The explicit length keeps a zero byte from ending the string.
    const char bytes[2] = {static_cast<char>(statusWord & 0xFF), static_cast<char>(statusWord >> 8)};
    return std::string(bytes, 2);
  }
  if (code == "Gs") {
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(drum.Rpm() + 0.5));
    return buf;
  }
  if (code == "Ge") return std::to_string(lensNotDone);
  if (code == "Gr") return std::to_string(lensOffSensor);
  if (code == "Ip") return std::string("\x04\x30\x30", 3);
  if (code == "Tv") return "222";
  if (code == "Rv") return "255";
  if (code == "Rx") return "160";
  if (code == "Gc") return "123";
  if (code == "Gh") return "123456";
  if (code == "Ps") return "05";
  if (code == "Dk") return "QUN7702";
  if (code == "Gt") return "020";
  if (code == "Gf") return "050";
  if (code == "Gd") return "0";
  if (code == "Rn") return "100";
  if (code == "Rp") return "640";
  if (code == "Wd") return "000";
  return "";
}

bool Machine::Command(const char* channel, const char* text, bool withAnswer, std::string* answer) {
  uint64_t now = Tick();
  std::string t = text ? text : "";
  CommandRecord rec{now, channel, {}, withAnswer, false, ""};
  // Read before the count goes down: a count of 1 fails this command and lets the next through,
  // while -1 stays and fails them all.
  bool failNow = faults.transmissionErrors != 0;
  if (faults.transmissionErrors > 0) --faults.transmissionErrors;
  std::string digits;
  const Code* code = failNow ? nullptr : FindCode(t, &digits);
  bool ok = code != nullptr;
  if (ok) {
    std::string c = code->code;
    // Known codes without a branch here are accepted and change nothing on the machine.
    if (c == "Sa" || c == "Dn") drum.Start(true);
    else if (c == "So" || c == "Do") drum.Start(false);
    else if (c == "Hp" || c == "Fp" || c == "Hs") ok = HeadCommand(c, digits, now);
    else if (c == "Ro" || c == "Rd") ok = LensCommand(c, digits, now);
    else if (c == "Dd") ok = digits.size() == 3 && AllDigits(digits);  // suction start time in seconds
    if (ok && withAnswer) {
      // Garbling spoils only the answer; the command has been carried out and still counts as
      // accepted.
      rec.answer = faults.garbledAnswer ? std::string("?#") : AnswerFor(c);
      if (answer) *answer = rec.answer;
    }
  }
  rec.accepted = ok;
  if (commands.On()) {
    rec.text = std::move(t);
    commands.Push(std::move(rec));
  }
  return ok;
}

}  // namespace iocards
