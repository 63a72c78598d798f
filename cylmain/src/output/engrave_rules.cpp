// The engrave page's arithmetic: which lasers are supervised and how, and
// the remaining and finish times.

#include <cmath>
#include <cstdio>
#include <ctime>

#include "cylmain/lasers/data_packet.h"
#include "cylmain/output/engrave_dlg.h"
#include "orv/convert.h"

namespace engrave {

// Turns valve layout, laser packets and job progress into LED states, alarms and display text.
// Nothing here keeps state, so JudgeLaser gets the earlier LED state from its caller.
// RemainingMinutes yields minutes that SplitMinutes can break into the parts both text functions
// take. Two valves at offset 1 activate lasers 0 and 1.
std::array<bool, 3> ActiveLasers(int valveCount, int startOffset) {
  const int64_t n = valveCount, m = startOffset;
  return {m <= 2 && m + n >= 3, m <= 1 && m + n >= 2, m <= 0};
}

LaserVerdict JudgeLaser(const SDataPacket& packet, int laser, bool controlled, double errorFactor,
                        double warningFactor, int previousState) {
  static constexpr int kAlarmBits[3] = {0x11, 0x22, 0x44};
  LaserVerdict verdict{previousState, (packet.sData & 0xFF & kAlarmBits[laser]) != 0};
  // Without control the previous LED state stands, and the packet bits alone decide the alarm.
  if (!controlled) return verdict;
  const double actual = packet.sActual[laser];
  const double setPoint = packet.sSetPoint[laser];
  // With set point 100 and factors 0.5 and 0.8, a reading of 40 gives state 3, 70 gives 2 and 90
  // gives 1. Zero against a zero set point keeps the previous state.
  if (actual < setPoint * errorFactor) {
    verdict.ledState = 3;
    verdict.alarm = true;
  } else if (actual < setPoint * warningFactor) {
    verdict.ledState = 2;
  } else if (setPoint != 0) {
    verdict.ledState = 1;
  }
  return verdict;
}

// The factor maps 4095 to 100.
int ControlBarPosition(int16_t control) { return orv::ToInt<int>(control * 0.02442002442002442); }

double RemainingMinutes(DWORD done, DWORD total, double jobMinutes) {
  // Done x 100 in 64 bits; an unknown total counts as nothing done.
  const int64_t percentDone = total == 0 ? 0 : static_cast<int64_t>(uint64_t{done} * 100u / total);
  // The percentage is already truncated: 1 of 3 done leaves 67, so a 10-minute job shows 6.7.
  const int64_t left = percentDone >= 100 ? 0 : 100 - percentDone;
  const double minutes = static_cast<double>(left) * jobMinutes * 0.01;
  return minutes < 0.0166666 ? 0.0 : minutes;
}

TimeParts SplitMinutes(double minutes) {
  const double whole = std::trunc(minutes);
  return {orv::ToInt<int>(minutes / 60.0), orv::ToInt<int>(std::fmod(whole, 60.0)),
          orv::ToInt<int>((minutes - whole) * 60.0)};
}

std::string RemainingText(const TimeParts& parts) {
  // As a clock time of one day: whole days drop out.
  const int64_t seconds = (int64_t{parts.hours} * 3600 + int64_t{parts.minutes} * 60 + parts.seconds) % 86400;
  int hours = static_cast<int>(seconds / 3600);
  int minutes = static_cast<int>(seconds / 60 % 60);
  // Keeps the hour to one digit: 12:30 becomes 9:30.
  if (hours > 9) hours = 9;
  if (hours == 0 && minutes == 0) minutes = 1;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d:00", hours, minutes);
  return text;
}

std::string FinishText(const TimeParts& parts, std::time_t now) {
  // Seconds are left out of the sum.
  const std::time_t finish = now + static_cast<std::time_t>(parts.hours) * 3600 + parts.minutes * 60;
  std::tm local{};
  localtime_r(&finish, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  return text;
}

}  // namespace engrave
