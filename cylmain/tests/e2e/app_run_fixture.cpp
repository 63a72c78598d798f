/*
 * Ties the application session to a test's life: its failures become test failures, and teardown
 * closes it.
 */
#include "app_run_fixture.h"

namespace e2eapp {

void AppRunTest::SetUp() {
  session_.OnFailure([](const std::string& what) { ADD_FAILURE() << what; });
  ASSERT_TRUE(session_.Ready()) << "the simulated controller's pty";
}

void AppRunTest::TearDown() { session_.Close(); }

void AppRunTest::StartApplication() { ASSERT_TRUE(session_.Start()) << "start-up"; }

}  // namespace e2eapp
