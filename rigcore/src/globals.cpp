/*
 * Creates the one DriverGlobals on first use and hands out references.
 */
#include "globals.h"

namespace rigcore {

DriverGlobals& Globals() {
  static DriverGlobals globals;
  return globals;
}

}  // namespace rigcore
