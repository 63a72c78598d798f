#include <algorithm>
#include <atomic>

#include "winsys/winsys.h"

namespace winsys {
namespace {
std::atomic<orv::VectorPath> g_limit{orv::VectorPath::Avx512Vbmi};
}  // namespace

orv::VectorPath OfferedVectorPath() {
#if defined(__x86_64__)
  // Asked once; the explicit init also holds when this runs before the constructors.
  static const orv::VectorPath offered = [] {
    __builtin_cpu_init();
    // Both vector paths run AVX2 and BMI1 code as well (every processor with
    // AVX2 has BMI1; a virtual machine may hide it).
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi")) return orv::VectorPath::Scalar;
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) return orv::VectorPath::Avx512Vbmi;
    return orv::VectorPath::Avx2;
  }();
  return offered;
#else
  return orv::VectorPath::Scalar;
#endif
}

orv::VectorPath UsableVectorPath() { return std::min(OfferedVectorPath(), g_limit.load(std::memory_order_relaxed)); }

void LimitVectorPaths(orv::VectorPath widest) { g_limit.store(widest, std::memory_order_relaxed); }

}  // namespace winsys
