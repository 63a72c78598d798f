// The component holder: the failure table of its three checks, creation
// through the factory, and the order of the release calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cylmain/component/component_holder.h"
#include "test_home.h"

namespace {

// A code with a row of its own gives one number for the three checks, as E_POINTER gives 7. A
// failure without one, such as 0x80001234, gives 11, 12 or 13 depending on the check, and so does
// E_FAIL. Success is any value not below zero, so 1 gives 0 just as S_OK does. The third argument
// matters for E_FAIL: with true, Create and Call give -1, while Companion still gives 13.
TEST(ComponentChecks, FailureTable) {
  struct Row {
    HRESULT result;
    int check1, check2, check3;
  } rows[] = {
      {E_NOTIMPL, 8, 8, 8},           {E_NOINTERFACE, 17, 17, 17},       {E_POINTER, 7, 7, 7},
      {E_ABORT, 15, 15, 15},          {E_UNEXPECTED, 13, 13, 13},        {RPC_E_CHANGED_MODE, 18, 18, 18},
      {RPC_E_WRONG_THREAD, 27, 27, 27}, {REGDB_E_CLASSNOTREG, 25, 25, 25}, {REGDB_E_IIDNOTREG, 26, 26, 26},
      {E_ACCESSDENIED, 16, 16, 16},   {E_HANDLE, 14, 14, 14},            {E_OUTOFMEMORY, 1, 1, 1},
      {E_INVALIDARG, 6, 6, 6},        {static_cast<HRESULT>(0x80001234), 11, 12, 13},
      {E_FAIL, 11, 12, 13},           {S_OK, 0, 0, 0},                   {1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    // The trace prints the code as an unsigned decimal, so E_FAIL appears as 2147500037 instead of
    // a negative number.
    SCOPED_TRACE(std::to_string(static_cast<uint32_t>(r.result)));
    EXPECT_EQ(ComponentErrorCode(ComponentCheck::Create, r.result, false), r.check1);
    EXPECT_EQ(ComponentErrorCode(ComponentCheck::Call, r.result, false), r.check2);
    EXPECT_EQ(ComponentErrorCode(ComponentCheck::Companion, r.result, false), r.check3);
  }
  // With the interface at hand a plain failure is the component's own error.
  EXPECT_EQ(ComponentErrorCode(ComponentCheck::Create, E_FAIL, true), -1);
  EXPECT_EQ(ComponentErrorCode(ComponentCheck::Call, E_FAIL, true), -1);
  EXPECT_EQ(ComponentErrorCode(ComponentCheck::Companion, E_FAIL, true), 13);
}

// The cut is made after the last separator of either kind, so the mixed path "a/b\\c.h" still
// gives "c.h", and a name without a separator stays whole.
TEST(TesmoException, KeepsTheFileNameWithoutItsFolder) {
  const struct {
    const char* path;
    const char* file;
  } cases[] = {{"/src/util/TesmoException.h", "TesmoException.h"},
               {"C:\\util\\TesmoException.h", "TesmoException.h"},
               {"a/b\\c.h", "c.h"},
               {"plain.h", "plain.h"}};
  for (const auto& c : cases) {
    const CTesmoException e(25, c.path, 7);
    EXPECT_EQ(e.File(), c.file);
    EXPECT_EQ(e.Code(), 25);
    EXPECT_EQ(e.Line(), 7);
  }
  EXPECT_STREQ(CTesmoException(25, "x/y.h", 7).what(), "component error 25 (y.h, line 7)");
}

// Both fakes write into this one list, which makes the order between the component's calls and the
// companion's visible. It outlives each test and has to be emptied before the next one.
std::vector<std::string> g_calls;

struct Companion : IComponentCompanion {
  HRESULT closeResult = S_OK;
  HRESULT Close() override {
    g_calls.push_back("close");
    return closeResult;
  }
  void Release() override { g_calls.push_back("release companion"); }
};

// The result fields steer the holder down its different paths. Release only logs and frees
// nothing, because the fixture owns the object.
struct Component : IOrvComponent {
  Companion* companion = nullptr;
  HRESULT stopResult = S_OK;
  HRESULT takeResult = S_OK;
  HRESULT Stop() override {
    g_calls.push_back("stop");
    return stopResult;
  }
  HRESULT TakeCompanion(IComponentCompanion** out) override {
    g_calls.push_back("take");
    // A failed take leaves the caller's pointer untouched, so the holder has to ask again through
    // PeekCompanion.
    if (takeResult >= 0) *out = companion;
    return takeResult;
  }
  HRESULT PeekCompanion(IComponentCompanion** out) override {
    g_calls.push_back("peek");
    *out = companion;
    return S_OK;
  }
  void Release() override { g_calls.push_back("release"); }
  // 4711 is a number that no row of the failure table gives. A test that sees it knows the code
  // came from here.
  CTesmoException LastError() const override { return CTesmoException(4711, "component.cpp", 1); }
};

class ComponentHolderTest : public orvtest::HomeTest {
 protected:
  ComponentHolderTest() { g_calls.clear(); }
  // The pointer is handed out before the result is returned, even with a failing result. That lets
  // a test check that a failed creation gives back what it received.
  CComponentHolder::Factory Hands(Component* component, HRESULT result = S_OK) {
    return [component, result](IOrvComponent** out) {
      *out = component;
      return result;
    };
  }
  Component component_;
  Companion companion_;
};

TEST_F(ComponentHolderTest, WithoutAFactoryNothingIsCreatedOrReleased) {
  CComponentHolder holder;
  EXPECT_NO_THROW(holder.Create());
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_NO_THROW(holder.Release());
}

TEST_F(ComponentHolderTest, AClassNotRegisteredThrows25AndHoldsNothing) {
  CComponentHolder holder(Hands(&component_, REGDB_E_CLASSNOTREG));
  try {
    holder.Create();
    FAIL() << "no exception";
  } catch (const CTesmoException& e) {
    EXPECT_EQ(e.Code(), 25);
  }
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(g_calls, std::vector<std::string>{"release"});  // what a failed creation handed over
}

// A taken companion belongs to the holder, which closes and releases it after the component has
// gone. The first list is compared after the holder's block, so it also proves that the destructor
// repeats nothing. In the second round the failed take leads to a peek.
TEST_F(ComponentHolderTest, ReleaseOrderWithATakenOrABorrowedCompanion) {
  component_.companion = &companion_;
  {
    CComponentHolder holder(Hands(&component_));
    holder.Create();
    holder.Release();
    EXPECT_EQ(holder.Get(), nullptr);
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stop", "take", "release", "close", "release companion"}));

  g_calls.clear();
  component_.takeResult = E_NOTIMPL;
  CComponentHolder holder(Hands(&component_));
  holder.Create();
  holder.Release();
  // A borrowed companion is closed but not released.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stop", "take", "peek", "release", "close"}));
}

// Stop with E_FAIL is reported with the component's LastError, hence 4711. The second Release
// starts with "stop" again, so the first one kept the component. E_FAIL from the companion's Close
// gives 13 instead.
TEST_F(ComponentHolderTest, FailuresOfTheReleaseCalls) {
  component_.companion = &companion_;
  component_.stopResult = E_FAIL;  // the component's own error
  CComponentHolder holder(Hands(&component_));
  holder.Create();
  try {
    holder.Release();
    FAIL() << "no exception";
  } catch (const CTesmoException& e) {
    EXPECT_EQ(e.Code(), 4711);
  }
  component_.stopResult = S_OK;
  companion_.closeResult = E_FAIL;
  g_calls.clear();
  try {
    holder.Release();
    FAIL() << "no exception";
  } catch (const CTesmoException& e) {
    EXPECT_EQ(e.Code(), 13);
  }
  // The companion is let go even when its close failed.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stop", "take", "release", "close", "release companion"}));
  EXPECT_EQ(holder.Get(), nullptr);
}

// The holder's destructor has to swallow the failed Stop, as an exception leaving it would end the
// program. After that failure no companion is asked for, but the component is still released.
TEST_F(ComponentHolderTest, AComponentStillHeldAtTheEndIsReleased) {
  component_.stopResult = E_ABORT;
  {
    CComponentHolder holder(Hands(&component_));
    holder.Create();
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stop", "release"}));
}

}  // namespace
