#include <cmath>
#include <cstdint>
#include <numeric>

#include "burnjob/burnjob.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/stopwatch.h"
#include "run/library_state.h"

using namespace burnjob;

namespace {
constexpr double kMinResolution = 10.0;
constexpr double kMaxResolution = 150.0;
// However the distance is given, the search looks at no more interlace factors.
constexpr uint32_t kMaxSteps = 1000000;
}  // namespace

int ORVLYXIO_GenerateMultibeamResolutions(SRESOLUTIONENTRY* out, int valveCount, double valveDistanceMM) {
  if (valveCount <= 0 || !(valveDistanceMM > 0.0) || !std::isfinite(valveDistanceMM)) {
    ORVERROR_WriteToLOGFile("ORVLYXIO_GenerateMultibeamResolutions ValveDistance is wrong \n");
    ShowLogText(" ValveDistance %3.3lf is wrong ", valveDistanceMM);
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcApi, __LINE__);
    return 0;
  }
  CStopWatch watch;
  watch.Start();
  const double perMM = 1.0 / valveDistanceMM;
  // n below this gives r below the lowest resolution; no need to look at it.
  const double first = std::floor(kMinResolution * valveDistanceMM);
  // Beyond 32 bits no interlace factor fits the list's entry.
  const bool searchable = first < static_cast<double>(UINT32_MAX - kMaxSteps);
  uint32_t n = first > 1.0 && searchable ? static_cast<uint32_t>(first) : 1;
  int count = 0;
  double last = 0.0;
  for (uint32_t step = 0; searchable && step < kMaxSteps && count < RESOLUTION_LIST_MAX; ++step, ++n) {
    const double r = n * perMM;
    if (r > kMaxResolution) break;
    // Some k gives k x count = 1 modulo n exactly when the two are coprime (n > 1).
    const bool interlaces = n > 1 && std::gcd(n, static_cast<uint32_t>(valveCount)) == 1;
    if (!interlaces || r < kMinResolution || !(r > last)) continue;
    if (out) {
      out[count].dbResolution = r;
      out[count].nInterlace = n;
    }
    last = r;
    ++count;
  }
  ORVERROR_WriteToLOGFile("ORVLYXIO_GenerateMultibeamResolutions Sec: %3.3lf\n", watch.Stop());
  if (count == 0) {
    ShowLogText(" in GenerateMultibeamResolutions no valid entrys to calculate x-resolutions table");
    RecordError(ERR_VALUE_OUT_OF_RANGE, kSrcApi, __LINE__);
  }
  return count;
}
