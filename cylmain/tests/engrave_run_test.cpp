// An output from the Output sheet on the emulated machine: the library's
// engine reports through TestCallback to the page.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "burnjob/burnjob.h"
#include "cylmain/output/engrave_dlg.h"
#include "cylmain/output/progress.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"
#include "iocards/sim_machine.h"
#include "job_fixture.h"
#include "rigsetup/rigsetup.h"
#include "winsys/winsys.h"

namespace {

// Overrides PowerOff with a counter, so a power-off asked for during the run ends as a number.
struct NoPowerOff : PowerControl {
  int count = 0;
  void PowerOff() override { ++count; }
};

class EngraveRunTest : public jobtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    framework::SetResources(&resources_);
    iocards::sim::Reset();
    // Emulation and the callback go into the init block before the library's software
    // initialisation is given it.
    app_->InitBlock().bEmulation = 1;
    app_->InitBlock().pfnHdwCallback = TestCallback;
    ASSERT_TRUE(ORVLYXIO_InitLyxioSoftware(&app_->InitBlock()));
    ASSERT_TRUE(ORVLYXIO_InitLyxioHardware());
    ORVERROR_ClearError();
  }
  void TearDown() override {
    // The test's pump captures local variables by reference, so it must not stay set after the
    // test body has ended.
    winsys::SetMessagePump(nullptr);
    ORVLYXIO_ClearLyxio();
    framework::SetResources(nullptr);
    JobTest::TearDown();
  }
  framework::UiresResources resources_;
};

TEST_F(EngraveRunTest, AnEmulatedSeparationRunReachesTheEndOnThePage) {
  const std::string path = MakePattern("RUN.SEP", 24, 48, PUB_1BIT);
  MakePattern("WIDE.SEP", 16, 120, PUB_1BIT);
  ASSERT_EQ(Add("RUN.SEP"), 0);
  ASSERT_EQ(Add("WIDE.SEP"), 1);
  double rowsPerPass = 0;
  // Adding 0.5 before trunc rounds each file's product to whole rows, and this happens before the
  // tripling. A product of 47.6 becomes 48 and adds 144 rows; rounding the sum instead could give
  // another total.
  for (int i = 0; i < 2; ++i)
    rowsPerPass += 3 * std::trunc(File(i)->GetParameterDouble(307) * File(i)->GetParameterDouble(304) + 0.5);
  const double count = ReadBack(path, KGV_ENG_COUNT);
  // Two passes double the rows expected on the drum's bar and raise the file's engraving count by
  // two.
  HDWSETUP_SetSetupValue(SETUP_PASS_COUNT, 2);

  framework::PropertySheet sheet("Output");
  auto* page = new CEngraveDlg(doc_.get());
  NoPowerOff power;
  page->SetPowerControl(&power);
  sheet.AddPage(page);
  sheet.show();

  struct Sample {
    DWORD current = 0, total = 0;
    int width = 0, blue = -1;
  } sample;
  DWORD firstTotal = 0;
  // The pump runs while PressOK is still carrying out the output, the only time a half-filled bar
  // can be seen. It takes one sample, at the first call with at least half the rows done; blue
  // leaving -1 shuts out later calls.
  winsys::SetMessagePump([&] {
    CProgress* drum = page->DrumProgress();
    if (!firstTotal) firstTotal = drum->Total();
    if (sample.blue >= 0 || drum->Current() == 0 || drum->Current() * 2 < drum->Total()) return;
    const QImage image = drum->grab().toImage();
    sample = {drum->Current(), drum->Total(), image.width(), 0};
    for (int x = 0; x < image.width(); ++x)
      sample.blue += image.pixelColor(x, 1) == QColor(0, 0, 255) ? 1 : 0;  // above the text
  });
  sheet.PressOK();
  winsys::SetMessagePump(nullptr);

  EXPECT_TRUE(sink_.codes.empty()) << (sink_.codes.empty() ? 0 : sink_.codes[0]);
  const DWORD expected = static_cast<DWORD>(2 * rowsPerPass);
  EXPECT_EQ(page->DrumProgress()->Total(), expected);
  EXPECT_EQ(page->DrumProgress()->Current(), page->DrumProgress()->Total());
  EXPECT_EQ(page->DrumProgress()->Percent(), 100u);
  ASSERT_GE(sample.blue, 0) << "no rows-done seen half way";
  // The bar fills within the width less 8 pixels, rounded down: 108 pixels wide at 75 of 144 rows
  // gives 100 * 75 / 144 = 52 blue pixels. The 64-bit factor keeps the product from overflowing.
  EXPECT_EQ(sample.blue, static_cast<int>((sample.width - 8) * uint64_t{sample.current} / sample.total));
  EXPECT_EQ(app_->m_wSuction, 0);
  EXPECT_FALSE(app_->m_bEngravingRunning);
  // The engine counts the engraving in the file's header, which SaveAll wrote.
  EXPECT_EQ(ReadBack(path, KGV_ENG_COUNT), count + 2) << "once per pass";
  EXPECT_FALSE(sheet.isVisible());
}

}  // namespace
