/*
 * Keeps one generator, created with seed 1 on first use, so an unseeded run repeats the same
 * sequence every time.
 */
#include "emulated_values.h"

#include <random>

namespace rigcore {
namespace {
std::minstd_rand& Generator() {
  static std::minstd_rand generator(1);
  return generator;
}
}  // namespace

void SeedEmulatedValues(uint32_t seed) { Generator().seed(seed); }

int EmulatedRandom(int count) {
  if (count <= 1) return 0;
  return static_cast<int>(Generator()() % static_cast<uint32_t>(count));
}

}  // namespace rigcore
