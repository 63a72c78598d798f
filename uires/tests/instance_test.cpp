/*
 * Checks that the instance handle equals the load address of the module and that its getter can be
 * looked up by name.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "uires/uires.h"

namespace {

TEST(uiresInstance, SameHandleOnEveryCallIsTheModulesLoadAddress) {
  HINSTANCE first = ORVLYXRC_GetInstanceHandle();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ORVLYXRC_GetInstanceHandle(), first);

  Dl_info info{};
  // dladdr returns 0 on failure; otherwise dli_fbase is the base address of the module containing
  // FindString.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&uires::FindString), &info), 0);
  EXPECT_EQ(info.dli_fbase, first);
}

TEST(uiresInstance, ExportedByName) {
  void* symbol = dlsym(RTLD_DEFAULT, "ORVLYXRC_GetInstanceHandle");
  ASSERT_NE(symbol, nullptr);
  using Fn = HINSTANCE (*)();
  EXPECT_EQ(reinterpret_cast<Fn>(symbol)(), ORVLYXRC_GetInstanceHandle());
}

}  // namespace
