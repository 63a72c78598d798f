#pragma once

#include <gtest/gtest.h>

#include "temp_home.h"

namespace orvtest {

// Fixture form for tests that need nothing else.
class HomeTest : public ::testing::Test {
 protected:
  TempHome home_;
};

}  // namespace orvtest
