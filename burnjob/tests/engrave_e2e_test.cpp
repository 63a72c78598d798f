// The emulated engraving end to end: setup, profile and pattern files go in
// through the engine's exports on the simulated flexo machine, and the
// picture rebuilt from the laser card's record must equal the picture
// computed from the rules of the valve rows, the advance and the packing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "burnjob/burnjob.h"
#include "faultbook/faultbook.h"
#include "run/library_state.h"
#include "iocards/sim_machine.h"
#include "lyxio_codes.h"
#include "rigswitch/rigswitch.h"
#include "support/card_picture.h"
#include "support/engrave_run.h"
#include "support/expected_picture.h"
#include "run_program.h"
#include "test_home.h"
#include "winsys/winsys.h"

namespace {

using e2e::Bytes;
using e2e::CardBlock;
using e2e::ExpectedRun;
using e2e::Pattern;
using e2e::RunPlan;

// A one-bit pattern of three thirds of 64 rows of 640 pixels: every row
// holds set and unset pixels, each in its own arrangement.
Pattern SepPattern(uint32_t pixels = 640) {
  Pattern p;
  p.pixels = pixels;
  for (uint32_t r = 0; r < 192; ++r) {
    Bytes row(pixels);
    for (uint32_t y = 0; y < pixels; ++y) row[y] = ((y + 3 * r) / (1 + r % 5)) % 2 == 0 ? 1 : 0;
    p.rows.push_back(row);
  }
  return p;
}

// Grey rows over the whole range, each shifted by its row.
Pattern GreyPattern(uint32_t pixels = 640) {
  Pattern p;
  p.grey = true;
  p.pixels = pixels;
  for (uint32_t r = 0; r < 64; ++r) {
    Bytes row(pixels);
    for (uint32_t y = 0; y < pixels; ++y) row[y] = static_cast<uint8_t>((y * 3 + r * 17) % 256);
    p.rows.push_back(row);
  }
  return p;
}

struct Shown : faultbook::MessageSink {
  int Show(const faultbook::MessageRequest& r) override {
    texts.push_back(r.text);
    return r.defaultAnswer;
  }
  std::vector<std::string> texts;
};

// What the host callback does on each call (code, value).
std::function<void(WORD, double)>& OnCallback() {
  static std::function<void(WORD, double)> f;
  return f;
}
int Callback(WORD code, double value, DWORD_PTR) {
  if (OnCallback()) OnCallback()(code, value);
  return 1;
}

void InstallPump(std::function<void(int round)> step) {
  auto round = std::make_shared<int>(0);
  winsys::SetMessagePump([step, round] { step((*round)++); });
}

class EngraveE2E : public orvtest::HomeTest {
 protected:
  EngraveE2E() {
    OnCallback() = nullptr;
    faultbook::SetMessageSink(&shown_);
  }
  ~EngraveE2E() override {
    winsys::SetMessagePump(nullptr);
    OnCallback() = nullptr;
    if (file_) ORVFILE_DeleteHandle(file_);
    if (second_) ORVFILE_DeleteHandle(second_);
    ORVLYXIO_ClearLyxio();
    ORVLYXIO_SetHost(nullptr, nullptr);
    faultbook::SetMessageSink(nullptr);
  }

  // Writes the files, brings the engine up and engraves; the result of the run.
  BOOL Engrave(const RunPlan& plan, const Pattern& pattern, double resumeMM = 0.0) {
    e2e::WriteMachine(plan);
    if (resumeMM > 0) e2e::WriteResume(resumeMM);
    std::string error;
    init_.pfnHdwCallback = Callback;
    EXPECT_TRUE(e2e::BringUp(init_, 1 << 18, &error)) << error;
    file_ = e2e::WritePattern(home_.File(pattern.grey ? "pattern.grt" : "pattern.sep"), pattern, plan, &error);
    EXPECT_NE(file_, 0u) << error;
    expected_ = e2e::ComputeExpected(plan, pattern, ORVDEVIC_GetSpindleAscent());
    CEngraveSetup record = e2e::Record(plan, file_);
    return ORVLYXIO_EngraveAllFiles(&record, 0);
  }

  // Every written block against the expected blocks with data, from the
  // first expected block `from` on; `count` blocks (all when -1).
  void ExpectBlocks(const std::vector<CardBlock>& got, size_t from = 0, long count = -1) const {
    const auto written = expected_.Written();
    const size_t n = count < 0 ? written.size() - from : static_cast<size_t>(count);
    ASSERT_EQ(got.size(), n);
    for (size_t w = 0; w < n; ++w) {
      const e2e::ExpectedBlock& x = *written[from + w];
      const CardBlock& g = got[w];
      SCOPED_TRACE("written block " + std::to_string(w) + ", block " + std::to_string(x.number));
      ASSERT_EQ(g.dataFormat, expected_.dataFormat);
      ASSERT_EQ(g.blockPixels, expected_.blockPixels);
      EXPECT_EQ(g.bitsPerPixel, 4u);
      EXPECT_EQ(g.rowPulses, expected_.plotPulses);
      EXPECT_EQ(g.advanceSteps, x.steps);
      if (g.dataFormat == 1) {
        ASSERT_EQ(g.channels.size(), x.channels.size());
        for (size_t c = 0; c < x.channels.size(); ++c) {
          ASSERT_EQ(g.channels[c], x.channels[c]) << "channel " << c << ", first difference at pulse "
                                                   << FirstDifference(g.channels[c], x.channels[c])
                                                   << "; the data is that of block(s)" << BlocksWith(g.data);
        }
      }
      ASSERT_EQ(g.data, expected_.Packed(x)) << "first difference at byte " << FirstDifference(g.data, expected_.Packed(x))
                                             << "; the data is that of block(s)" << BlocksWith(g.data);
    }
  }

  // The expected blocks whose bytes these are (where a run went astray).
  std::string BlocksWith(const Bytes& data) const {
    std::string out;
    for (const auto& b : expected_.blocks)
      if (expected_.Packed(b) == data) out += " " + std::to_string(b.number);
    return out.empty() ? " none" : out;
  }

  static size_t FirstDifference(const Bytes& a, const Bytes& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
  }

  // Each write triggered once before the next; the head's steps before each
  // write and in the earlier records add up to the steps of the blocks
  // before it (empty blocks' steps move before the next write).
  void ExpectWritesTriggeredAndSteps(size_t from = 0) const {
    std::string order;
    for (const std::string& c : e2e::BlockCalls())
      if (c == "W" || c == "T") order += c;
    std::string alternating;
    for (size_t i = 0; i < order.size() / 2; ++i) alternating += "WT";
    EXPECT_EQ(order, alternating);
    const auto written = expected_.Written();
    const auto moves = e2e::MovesBeforeWrites();
    const auto got = e2e::CardBlocks();
    ASSERT_EQ(moves.size(), got.size());
    uint64_t head = 0;
    for (uint32_t b = 0; b < written[from]->number; ++b) head += expected_.blocks[b].steps;
    uint64_t moved = head;
    for (size_t w = 0; w < got.size() && from + w < written.size(); ++w) {
      if (w > 0) moved += moves[w] + got[w - 1].advanceSteps;
      uint64_t before = 0;
      for (uint32_t b = 0; b < written[from + w]->number; ++b) before += expected_.blocks[b].steps;
      EXPECT_EQ(moved - head, before - head) << "written block " << w;
    }
  }

  // The rows a valve engraves over the run, in order.
  std::vector<int64_t> RowsOfValve(size_t k) const {
    std::vector<int64_t> rows;
    for (const auto& b : expected_.blocks)
      if (b.valveRow[k] >= 0) rows.push_back(b.valveRow[k]);
    return rows;
  }
  std::vector<int64_t> Rows(int64_t from, int64_t to) const {
    std::vector<int64_t> rows;
    for (int64_t r = from; r < to; ++r) rows.push_back(r);
    return rows;
  }

  SENGRAVEINIT init_;
  HORV file_ = 0;
  HORV second_ = 0;
  ExpectedRun expected_;
  Shown shown_;
};

TEST_F(EngraveE2E, OneBitPictureEqualsTheRulesBothPolarities) {
  for (const bool lacquer : {false, true}) {
    SCOPED_TRACE(lacquer ? "lacquer" : "no lacquer");
    RunPlan plan;
    plan.lacquer = lacquer;
    ASSERT_EQ(Engrave(plan, SepPattern()), TRUE) << e2e::PendingError();
    EXPECT_EQ(expected_.pulsesPerTurn, 800u);
    EXPECT_EQ(expected_.blockPixels, 804u);
    EXPECT_EQ(expected_.rowsBetweenValves, 16u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(RowsOfValve(k), Rows(0, 64)) << "valve " << k;
    ExpectBlocks(e2e::CardBlocks());
    ExpectWritesTriggeredAndSteps();
    EXPECT_TRUE(shown_.texts.empty()) << shown_.texts.front();
    ORVLYXIO_ClearLyxio();
  }
}

TEST_F(EngraveE2E, ThreePlanePictureThroughTheBitModeTables) {
  struct Case {
    int bitMode, engraveMode;
    bool lacquer;  // the planes keep their polarity either way
  };
  for (const Case c : {Case{1, 0, true}, Case{5, 5, false}}) {
    SCOPED_TRACE("bit mode " + std::to_string(c.bitMode));
    RunPlan plan;
    plan.bitMode = c.bitMode;
    plan.engraveMode = c.engraveMode;
    plan.lacquer = c.lacquer;
    ASSERT_EQ(Engrave(plan, GreyPattern()), TRUE) << e2e::PendingError();
    EXPECT_EQ(expected_.dataFormat, 0u);
    ExpectBlocks(e2e::CardBlocks());
    ExpectWritesTriggeredAndSteps();
    ORVLYXIO_ClearLyxio();
  }
}

// A foreign grey picture reaches the engine as one byte a pixel, 0 as black,
// whatever its depth and polarity: a 16-bit min-is-white TIFF engraves as its
// 8-bit min-is-black copy.
TEST_F(EngraveE2E, SixteenBitGreyPictureEngravesAsItsEightBitCopy) {
  const uint32_t width = 640, height = 64;
  std::string deep = "P5 640 64 65535\n", shallow = "P5 640 64 255\n";
  for (uint32_t r = 0; r < height; ++r)
    for (uint32_t y = 0; y < width; ++y) {
      const auto v = static_cast<uint8_t>((y * 3 + r * 17) % 256);
      deep += static_cast<char>(v);  // v x 257, high byte first
      deep += static_cast<char>(v);
      shallow += static_cast<char>(v);
    }
  std::vector<std::vector<CardBlock>> runs;
  for (const auto& [name, pgm, polarity] :
       {std::tuple{"deep", deep, "-miniswhite"}, std::tuple{"shallow", shallow, "-minisblack"}}) {
    SCOPED_TRACE(name);
    orvtest::WriteFile(home_.File(std::string(name) + ".pgm"), pgm);
    const auto tiff = orvtest::RunProgram({"pamtotiff", polarity, home_.File(std::string(name) + ".pgm")});
    ASSERT_TRUE(tiff.has_value()) << "netpbm is missing: scripts/setup installs it";
    const std::string path = home_.File(std::string(name) + ".tif");
    orvtest::WriteFile(path, *tiff);
    RunPlan plan;
    e2e::WriteMachine(plan);
    std::string error;
    init_.pfnHdwCallback = Callback;
    ASSERT_TRUE(e2e::BringUp(init_, 1 << 18, &error)) << error;
    file_ = e2e::OpenForRun(path, 0, plan, &error);
    ASSERT_NE(file_, 0u) << error;
    CEngraveSetup record = e2e::Record(plan, file_);
    ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&record, 0), TRUE) << e2e::PendingError();
    runs.push_back(e2e::CardBlocks());
    ORVFILE_DeleteHandle(file_);
    file_ = 0;
    ORVLYXIO_ClearLyxio();
  }
  ASSERT_FALSE(runs[0].empty());
  bool engraved = false;
  for (const CardBlock& b : runs[1])
    for (uint8_t byte : b.data) engraved = engraved || byte != 0;
  EXPECT_TRUE(engraved);
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t w = 0; w < runs[0].size(); ++w) ASSERT_EQ(runs[0][w].data, runs[1][w].data) << "written block " << w;
}

TEST_F(EngraveE2E, SingleBeamGreyDoublesChannelTwo) {
  RunPlan plan;
  plan.singleBeam8 = true;
  plan.lacquer = true;
  ASSERT_EQ(Engrave(plan, GreyPattern()), TRUE) << e2e::PendingError();
  EXPECT_EQ(expected_.dataFormat, 3u);
  EXPECT_EQ(RowsOfValve(0), Rows(0, 64));
  ExpectBlocks(e2e::CardBlocks());
  ExpectWritesTriggeredAndSteps();
}

TEST_F(EngraveE2E, CorrectionsAndStartYMoveTheValveRows) {
  RunPlan plan;
  plan.corrX[0] = 0.05;   // 1.6 rows: 2
  plan.corrX[1] = -0.03;  // -0.96 rows: -1
  plan.corrY[1] = 0.5;    // 16 pulses on
  plan.corrY[2] = -0.25;  // 8 pulses back
  plan.startYMM = 1.0;
  ASSERT_EQ(Engrave(plan, SepPattern()), TRUE) << e2e::PendingError();
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(RowsOfValve(k), Rows(0, 64)) << "valve " << k;
  ExpectBlocks(e2e::CardBlocks());
  ExpectWritesTriggeredAndSteps();
}

TEST_F(EngraveE2E, CorrectionOnTheLeadingValveShiftsItsRows) {
  RunPlan plan;
  plan.corrX[2] = 0.0625;  // 2 rows
  ASSERT_EQ(Engrave(plan, SepPattern()), TRUE) << e2e::PendingError();
  EXPECT_EQ(RowsOfValve(2), Rows(2, 64));
  EXPECT_EQ(RowsOfValve(0), Rows(0, 64));
  ExpectBlocks(e2e::CardBlocks());
  ExpectWritesTriggeredAndSteps();
}

TEST_F(EngraveE2E, LeadingEmptyRowsMoveTheHeadBeforeTheFirstWrite) {
  Pattern pattern = SepPattern();
  for (int r = 0; r < 20; ++r) pattern.rows[r].clear();  // more than the rows between two valves
  pattern.rows[150].clear();                              // one empty row among others with data
  RunPlan plan;
  ASSERT_EQ(Engrave(plan, pattern), TRUE) << e2e::PendingError();
  const auto written = expected_.Written();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front()->number, 16u);
  ExpectBlocks(e2e::CardBlocks());
  ExpectWritesTriggeredAndSteps();
  EXPECT_GT(e2e::MovesBeforeWrites().front(), 0u);
}

TEST_F(EngraveE2E, PauseAndContinueLoseNoBlock) {
  int running = 0, paused = 0;
  size_t atPause = 0;
  InstallPump([&](int round) {
    const int state = burnjob::GetEngraveState();
    if (state == ENGRAVESTATE_RUNNING && ++running == 40) ORVLYXIO_UserAction(USERACTION_PAUSE);
    if (state == ENGRAVESTATE_PAUSED && ++paused == 1) atPause = iocards::sim::Blocks().size();
    // Nothing reaches the card while paused.
    if (state == ENGRAVESTATE_PAUSED && paused == 30) {
      EXPECT_EQ(iocards::sim::Blocks().size(), atPause);
      ORVLYXIO_UserAction(USERACTION_CONTINUE);
    }
    if (round == 100000) ORVLYXIO_UserAction(USERACTION_STOP);  // the test failed; do not hang
  });
  ASSERT_EQ(Engrave(RunPlan{}, SepPattern()), TRUE) << e2e::PendingError();
  EXPECT_EQ(paused, 30);
  EXPECT_GT(atPause, 0u);
  ExpectBlocks(e2e::CardBlocks());
  ExpectWritesTriggeredAndSteps();
}

TEST_F(EngraveE2E, DeviceNotReadyAnsweredByAPauseLosesNoBlock) {
  int running = 0, paused = 0, errors = 0;
  InstallPump([&](int round) {
    const int state = burnjob::GetEngraveState();
    if (state == ENGRAVESTATE_RUNNING && ++running == 40) {
      iocards::Faults f;
      f.deviceNotReady = true;
      iocards::sim::SetFaults(f);
      iocards::sim::SetStatusWord(0);
    }
    if (state == ENGRAVESTATE_PAUSED && ++paused == 30) ORVLYXIO_UserAction(USERACTION_CONTINUE);
    if (round == 100000) ORVLYXIO_UserAction(USERACTION_STOP);
  });
  // The operator application pauses on the error message.
  OnCallback() = [&](WORD code, double) {
    if (code != GUIMSG_ERROR) return;
    ++errors;
    iocards::sim::SetFaults(iocards::Faults{});
    iocards::sim::SetStatusWord(0x0801);
    ORVLYXIO_UserAction(USERACTION_PAUSE);
  };
  ASSERT_EQ(Engrave(RunPlan{}, SepPattern()), TRUE) << e2e::PendingError();
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(paused, 30);
  ExpectBlocks(e2e::CardBlocks());
  ExpectWritesTriggeredAndSteps();
}

TEST_F(EngraveE2E, StopGivesAPrefixAndMovesBackByTheEndOffset) {
  InstallPump([](int round) {
    if (round == 60) ORVLYXIO_UserAction(USERACTION_STOP);
  });
  RunPlan plan;
  plan.endOffsetMM = -5.0;
  EXPECT_EQ(Engrave(plan, SepPattern()), FALSE);
  EXPECT_EQ(e2e::PendingError(), burnjob::ERR_USER_STOP);
  const auto got = e2e::CardBlocks();
  ASSERT_GT(got.size(), 0u);
  ASSERT_LT(got.size(), expected_.Written().size());
  ExpectBlocks(got, 0, static_cast<long>(got.size()));
  const auto back = static_cast<int64_t>(5.0 / ORVDEVIC_GetSpindleAscent() + 0.5);
  const auto moves = iocards::sim::Moves();
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().axis, "head");
  EXPECT_EQ(moves.back().from - moves.back().to, back);
}

TEST_F(EngraveE2E, ResumeWritesNothingBeforeTheDistanceThenTheTail) {
  RunPlan plan;
  ASSERT_EQ(Engrave(plan, SepPattern(), 1.0), TRUE) << e2e::PendingError();
  EXPECT_EQ(winsys::GetProfileInt("Settings", "RecoverFromPowerFailure", -1), 0);
  const auto got = e2e::CardBlocks();
  const auto written = expected_.Written();
  ASSERT_GT(got.size(), 0u);
  ASSERT_LT(got.size(), written.size());
  const size_t from = written.size() - got.size();
  // The first block written lies at or beyond the distance.
  uint64_t before = 0;
  for (uint32_t b = 0; b < written[from]->number; ++b) before += expected_.blocks[b].steps;
  EXPECT_GE(before * ORVDEVIC_GetSpindleAscent(), 1.0 - 1e-9);
  ExpectBlocks(got, from);
  // Nothing written or moved before: the block kept while resuming is
  // triggered first without a write (the card turns an empty revolution for
  // it), then each write is triggered once.
  const auto calls = e2e::BlockCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "T");
  std::string order;
  for (size_t i = 1; i < calls.size(); ++i) {
    if (calls[i] == "W" || calls[i] == "T") order += calls[i];
    if (calls[i][0] == 'M' && order.empty()) ADD_FAILURE() << "head moved before the first write: " << calls[i];
  }
  std::string alternating;
  for (size_t i = 0; i < got.size(); ++i) alternating += "WT";
  EXPECT_EQ(order, alternating);
}

// A valve that reads past the pattern's last row engraves nothing, also
// with the polarity set: with four valves on a one-bit file laid out in
// thirds, the first valve's rows all lie beyond the file.
TEST_F(EngraveE2E, AValvePastTheFilesEndStaysIdleWithEitherPolarity) {
  for (const bool lacquer : {true, false}) {
    SCOPED_TRACE(lacquer ? "polarity set" : "polarity clear");
    RunPlan plan;
    plan.valves = 4;
    plan.lacquer = lacquer;
    ASSERT_EQ(Engrave(plan, SepPattern()), TRUE) << e2e::PendingError();
    const auto got = e2e::CardBlocks();
    ASSERT_FALSE(got.empty());
    for (const CardBlock& b : got)
      for (uint32_t y = 0; y < b.blockPixels; ++y) ASSERT_EQ(b.channels[0][y], 0) << "pulse " << y;
    ExpectBlocks(got);
    ORVLYXIO_ClearLyxio();
  }
}

// A job of a one-bit file with rows longer than the next file's: the second
// file's valve rows carry its own bytes only, nothing beyond its plot.
TEST_F(EngraveE2E, AThreePlaneFileAfterALongerOneBitFileCarriesNothingBeyondItsPlot) {
  RunPlan bits;
  bits.repeatHeightMM = 24.0;  // 768 pulses of the 800 of a turn
  bits.lacquer = true;
  RunPlan planes;
  planes.lacquer = true;  // 640 pulses
  e2e::WriteMachine(planes);
  std::string error;
  init_.pfnHdwCallback = Callback;
  ASSERT_TRUE(e2e::BringUp(init_, 1 << 18, &error)) << error;
  file_ = e2e::WritePattern(home_.File("first.sep"), SepPattern(768), bits, &error);
  ASSERT_NE(file_, 0u) << error;
  second_ = e2e::WritePattern(home_.File("second.grt"), GreyPattern(), planes, &error);
  ASSERT_NE(second_, 0u) << error;
  CEngraveSetup record = e2e::Record(bits, file_);
  record.wFileCount = 2;
  record.ahFiles[1] = second_;
  ASSERT_EQ(ORVLYXIO_EngraveAllFiles(&record, 0), TRUE) << e2e::PendingError();

  std::vector<CardBlock> second;
  for (CardBlock& b : e2e::CardBlocks())
    if (b.dataFormat == 0) second.push_back(std::move(b));
  ASSERT_FALSE(second.empty());
  for (const CardBlock& b : second)
    for (uint32_t y = 640; y < b.blockPixels; ++y)
      ASSERT_EQ(b.data[2 * y] | b.data[2 * y + 1] << 8, 0) << "word at pulse " << y;
  expected_ = e2e::ComputeExpected(planes, GreyPattern(), ORVDEVIC_GetSpindleAscent());
  ExpectBlocks(second);
}

// The head's direction changes and move commands after the last block, up
// to the repeat position: the moves that end the file.
std::vector<std::string> HeadMovesAfterTheLastBlock() {
  const std::vector<std::string> trace = iocards::sim::CallTrace();
  size_t last = 0;
  for (size_t i = 0; i < trace.size(); ++i)
    if (trace[i].rfind("MBUTarn_TriggerBlock", 0) == 0) last = i;
  std::vector<std::string> moves;
  for (size_t i = last; i < trace.size() && trace[i].rfind("IODVesk_RepSendTxt Ro", 0) != 0; ++i)
    if (trace[i].rfind("DCATarn_SetSMDirection", 0) == 0 || trace[i].rfind("IODVesk_RepSendTxt Fp", 0) == 0 ||
        trace[i].rfind("IODVesk_RepSendTxt Hp", 0) == 0)
      moves.push_back(trace[i]);
  return moves;
}

// Geometry whose products are not whole: the rows to engrave and the start
// Y from fractional millimetres, a row count that thirds do not divide, a
// row step that is not exact in binary, a row stored empty on a plot shorter
// than the turn, and the endless start Y as a turn of the rows (in the grey
// file's own pulses, truncated).
TEST_F(EngraveE2E, FractionalGeometryEqualsTheRules) {
  struct Case {
    const char* name;
    RunPlan plan;
    Pattern pattern;
  };
  Pattern sixtyOne = SepPattern();
  sixtyOne.rows.resize(61);
  sixtyOne.rows[7].clear();
  sixtyOne.rows[40].clear();
  std::vector<Case> cases;
  {
    Case c{"61 rows, 1.52 mm of a 1.5 mm repeat, start Y 3.3 mm, empty rows under polarity", RunPlan{}, sixtyOne};
    c.plan.repeatWidthMM = 1.5;
    c.plan.widthMM = 1.52;  // 48.64 rows: 49
    c.plan.startYMM = 3.3;  // 105.6 pulses: 105
    c.plan.lacquer = true;  // the empty rows are set across the plot
    cases.push_back(c);
  }
  {
    Case c{"61 rows without lacquer, begin 0.5 mm, a 20 mm file zoomed to 19.37 mm", RunPlan{}, sixtyOne};
    c.plan.repeatWidthMM = 1.5;
    c.plan.widthMM = 1.52;
    c.plan.beginMM = 0.5;
    c.plan.repeatHeightMM = 19.37;  // 619.84 pulses: 619
    cases.push_back(c);
  }
  {
    Case c{"endless grey, two repeats of 12.34 mm of a 10 mm file", RunPlan{}, GreyPattern(320)};
    c.plan.repeats = 2;
    c.plan.repeatHeightMM = 12.34;  // the file's 640 pulses are 789.76 of the engraving's: 790
    c.plan.startYMM = 1.0;          // 32 pulses: 25.93 of the file's
    c.plan.endless = true;
    c.plan.lacquer = true;
    cases.push_back(c);
  }
  {
    Case c{"endless one-bit, start Y 1.03 mm", RunPlan{}, SepPattern()};
    c.plan.startYMM = 1.03;  // 32.96 pulses: 33
    c.plan.endless = true;
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Engrave(c.plan, c.pattern), TRUE) << e2e::PendingError();
    ExpectBlocks(e2e::CardBlocks());
    ExpectWritesTriggeredAndSteps();
    ORVLYXIO_ClearLyxio();
    if (file_) ORVFILE_DeleteHandle(file_);
    file_ = 0;
  }
}

// An end offset of nothing is no move back: the head ends as after the
// smallest offset forwards (a backward move would also take the residual of
// the advance with it).
TEST_F(EngraveE2E, AnEndOffsetOfNothingEndsAsASmallForwardOne) {
  std::vector<std::string> ends[2];
  const double offsets[2] = {0.0, 1e-4};
  for (int i = 0; i < 2; ++i) {
    RunPlan plan;
    plan.endOffsetMM = offsets[i];
    ASSERT_EQ(Engrave(plan, SepPattern()), TRUE) << e2e::PendingError();
    ends[i] = HeadMovesAfterTheLastBlock();
    ORVLYXIO_ClearLyxio();
    ORVFILE_DeleteHandle(file_);
    file_ = 0;
  }
  ASSERT_FALSE(ends[1].empty());
  EXPECT_EQ(ends[0], ends[1]);
}

// The three-plane word fields against the words the rules give.
TEST(ExpectedPicture, BitModeWords) {
  struct Case {
    int mode, value;
    uint32_t word;
  };
  for (const Case c : {Case{1, 255, 0xFFFF}, Case{4, 255, 0xFFFF}, Case{5, 255, 0x7FFF}, Case{7, 255, 0x7FFF},
                       Case{1, 0, 0}, Case{6, 0, 0}, Case{1, 128, 0xFC20}, Case{1, 64, 0xBC00},
                       Case{1, 200, 0xFD7F}, Case{2, 200, 0xFFF2}, Case{5, 200, 0x7FF2}, Case{7, 128, 0x7F04}}) {
    const uint32_t w = (e2e::TableHigh(c.mode, c.value) | e2e::TableMid(c.mode, c.value) |
                        e2e::TableLow(c.mode, c.value)) & 0xFFFF;
    EXPECT_EQ(w, c.word) << "mode " << c.mode << " value " << c.value;
  }
}

}  // namespace
