// The flexo engine and its exposing and glazing bases: bit-mode words, the
// single-beam doubling, the interleave of packed files, the speed cut, the
// plot height, the start Y and the start position on the screen.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engines/flexo/flexo_qor_the_files.h"
#include "iocards/sim_machine.h"
#include "lyxio_codes.h"
#include "rigsetup/rigsetup.h"
#include "info_texts.h"
#include "rigstatus/rigstatus.h"
#include "run/library_state.h"
#include "valve_engine.h"
#include "winsys/winsys.h"

namespace {

using enginetest::ValveTest;

// Adds no behaviour: the using declarations make inherited members public, so that the tests can
// set the engine's inputs and read its results directly.
class FlexoEngine : public CFlexoQORTheFiles {
 public:
  using CEngTheFiles::m_dbHeadPosMM;
  using CEngTheFiles::m_dbRepeatHeight;
  using CEngTheFiles::m_dbResY;
  using CEngTheFiles::m_dbStartX;
  using CEngTheFiles::m_dbStartY;
  using CEngTheFiles::m_dbTotalWidthMM;
  using CEngTheFiles::m_dwPlotHeightPulses;
  using CEngTheFiles::m_dwPulsesPerTurn;
  using CEngTheFiles::m_wFileType;
  using CEngTheFiles::m_wRepeats;
  using CMultibeamTheFiles::m_b8BitSingleBeamMode;
  using CMultibeamTheFiles::m_dwBitMode;
  using CMultibeamTheFiles::m_dwChannels;
  using CMultibeamTheFiles::RowsBetweenTwoValves;
};

// Holds one flexo engine at a time and gives the tests two helpers: one that rebuilds the engine
// for a bit mode and one that turns three channel rows into output words.
class FlexoTest : public ValveTest {
 protected:
  FlexoTest() { HDWSETUP_SetSetupValue(SETUP_VALVE_START_OFFSET, 0.0); }
  ~FlexoTest() override { flexo_.reset(); }

  // A fresh flexo engine with the registry's bit mode; the error is left as
  // the construction recorded it.
  FlexoEngine& MakeFlexo(const char* singleBeam, int bits) {
    // The old engine goes first because its destruction writes to the log. Both settings must be
    // in the profile before the new engine is made, since the bit mode is fixed by the time
    // construction ends. Clearing the error in between leaves only what the construction records.
    flexo_.reset();
    winsys::WriteProfileString("Settings", "8BitSingleBeamMode", singleBeam);
    winsys::WriteProfileInt("Settings", "664Bits", bits);
    ORVERROR_ClearError();
    flexo_ = std::make_unique<FlexoEngine>();
    return *flexo_;
  }

  // One reorganisation of three channel rows of a three-plane file: the words.
  std::vector<uint16_t> Words(FlexoEngine& e, const std::vector<BYTE>& c0, const std::vector<BYTE>& c1,
                              const std::vector<BYTE>& c2) {
    const DWORD p = static_cast<DWORD>(c0.size());
    // Source rows lie one after another, p bytes each. The fourth stays zero and is there because
    // the channel count must be a multiple of four; p must be one as well. The output takes two
    // bytes for each pixel.
    std::vector<BYTE> src(4 * p, 0), dst(2 * p, 0);
    std::copy(c0.begin(), c0.end(), src.begin());
    std::copy(c1.begin(), c1.end(), src.begin() + p);
    std::copy(c2.begin(), c2.end(), src.begin() + 2 * p);
    e.m_wFileType = FT_GRT;
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_EQ(e.ReorganizeMemoryC(src.data(), dst.data(), 4, p), TRUE);
    std::vector<uint16_t> words(p);
    // The low byte comes first: the bytes 0x20, 0xFC make the word 0xFC20.
    for (DWORD i = 0; i < p; ++i) words[i] = static_cast<uint16_t>(dst[2 * i] | dst[2 * i + 1] << 8);
    return words;
  }

  // Reads the file anew at each call, so lines written by earlier engines of the same test are
  // found as well.
  static std::string Log() { return orvtest::ReadFile(ORVERROR_GetLogFilePath()); }

  std::unique_ptr<FlexoEngine> flexo_;
};

// Only a three-plane file needs the tables of a bit mode.
TEST_F(FlexoTest, BitModesOutsideOneToSevenAreRefusedForThreePlaneFiles) {
  // With single-beam mode off, 0 becomes 1, while 8 and -1 are kept as they are (-1 as an unsigned
  // 0xFFFFFFFF) and refused only by the later check. With it on, the mode is 0 whatever the bits
  // say, and the check passes.
  struct Case {
    const char* singleBeam;
    int bits;
    DWORD mode;   // after normalisation
    DWORD error;  // of the check for a three-plane file
  } cases[] = {
      {"0", 0, 1, 0},    {"0", 7, 7, 0},    {"0", 8, 8, 2109}, {"0", -1, 0xFFFFFFFF, 2109},
      {"1", 9, 0, 0},    {"1", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.singleBeam) + " " + std::to_string(c.bits));
    FlexoEngine& e = MakeFlexo(c.singleBeam, c.bits);
    EXPECT_EQ(e.m_dwBitMode, c.mode);
    EXPECT_FALSE(ORVERROR_IsError()) << "made";
    EXPECT_EQ(e.m_dwChannels, 4u);
    // The packed type is checked first and must pass even with mode 8. It records no error then,
    // so an error read at the end comes from the three-plane check.
    e.m_wFileType = FT_SEP;
    EXPECT_EQ(e.CheckBitMode(), TRUE);
    e.m_wFileType = FT_GRT;
    EXPECT_EQ(e.CheckBitMode(), c.error == 0 ? TRUE : FALSE);
    EXPECT_EQ(ORVERROR_IsError() ? ORVERROR_GetLastError() : 0u, c.error);
  }
}

TEST_F(FlexoTest, ThreeChannelBytesMakeTheWordsOfTheBitMode) {
  // Worked by hand for mode 1 and 128: channel 2 is already at its full 63 in the top six bits
  // (0xFC00), channel 1 has 43 of its 85 steps, which rounds to 32 (0x20), and channel 0 starts
  // only at 170 and gives 0. Together that is 0xFC20. Modes 5 to 7 leave the top bit clear, so
  // full value gives 0x7FFF.
  struct Case {
    DWORD mode;
    BYTE value;  // on all three channels
    uint16_t word;
  } cases[] = {
      {1, 255, 0xFFFF}, {2, 255, 0xFFFF}, {3, 255, 0xFFFF}, {4, 255, 0xFFFF}, {5, 255, 0x7FFF},
      {6, 255, 0x7FFF}, {7, 255, 0x7FFF}, {1, 0, 0},        {6, 0, 0},        {1, 128, 0xFC20},
      {1, 64, 0xBC00},  {1, 200, 0xFD7F}, {2, 200, 0xFFF2}, {5, 200, 0x7FF2}, {7, 128, 0x7F04},
  };
  for (const Case& c : cases) {
    FlexoEngine& e = MakeFlexo("0", static_cast<int>(c.mode));
    // Four equal pixels, the smallest row the size check lets through; comparing the first word is
    // enough.
    const std::vector<BYTE> row(4, c.value);
    EXPECT_EQ(Words(e, row, row, row)[0], c.word) << "mode " << c.mode << " value " << int{c.value};
  }
}

// The fields as the head's data sheet lays them out, each value rounded in
// whole numbers: written apart from the engine's tables.
TEST_F(FlexoTest, EveryModeAndByteFollowsTheFieldLayout) {
  // A field is 0 below the byte value from, then rises to max over div steps and stays there; pos
  // is its lowest bit in the word.
  struct Field {
    int pos, max, from, div;
  };
  struct Layout {
    DWORD mode;
    Field high, mid, low;
  } layouts[] = {
      {1, {10, 63, 0, 85}, {0, 63, 85, 85}, {6, 15, 170, 85}},
      {2, {9, 127, 0, 127}, {4, 31, 127, 64}, {0, 15, 191, 64}},
      {3, {9, 127, 0, 127}, {3, 63, 127, 64}, {0, 7, 191, 64}},
      {4, {9, 127, 0, 127}, {2, 127, 127, 64}, {0, 3, 191, 64}},
      {5, {8, 127, 0, 127}, {4, 15, 127, 64}, {0, 15, 191, 64}},
      {6, {8, 127, 0, 127}, {3, 31, 127, 64}, {0, 7, 191, 64}},
      {7, {8, 127, 0, 127}, {2, 63, 127, 64}, {0, 3, 191, 64}},
  };
  const auto value = [](const Field& f, int i) {
    if (i < f.from) return 0;
    // Adding half the divisor rounds to the nearest whole number. Mode 1, low field, byte 200: (2
    // * 15 * 30 + 85) / 170 gives 5, and shifted by 6 that is 0x140. The cap on the next line is
    // needed past the end of the rise: the high field would reach 95 at byte 128 and is held at
    // 63.
    const int v = (2 * f.max * (i - f.from) + f.div) / (2 * f.div);
    return std::min(v, f.max) << f.pos;
  };
  // Channel 2 runs through every byte; channels 1 and 0 through other orders.
  std::vector<BYTE> c0(256), c1(256), c2(256);
  // 7 and 13 are odd, so each channel still runs through all 256 byte values, but in its own
  // order. Pixel 1 has 1, 10 and 18 on channels 2, 1 and 0, so channels taken in the wrong order
  // would change the words.
  for (int i = 0; i < 256; ++i) {
    c2[i] = static_cast<BYTE>(i);
    c1[i] = static_cast<BYTE>((i * 7 + 3) & 0xFF);
    c0[i] = static_cast<BYTE>((i * 13 + 5) & 0xFF);
  }
  for (const Layout& l : layouts) {
    FlexoEngine& e = MakeFlexo("0", static_cast<int>(l.mode));
    const std::vector<uint16_t> words = Words(e, c0, c1, c2);
    int wrong = 0;
    for (int i = 0; i < 256; ++i) {
      const int want = value(l.high, c2[i]) | value(l.mid, c1[i]) | value(l.low, c0[i]);
      // Counts the wrong pixels but reports three at most for each mode, so that one bad table
      // doesn't flood the output with 256 failures.
      if (words[i] != want && ++wrong <= 3)
        ADD_FAILURE() << "mode " << l.mode << " pixel " << i << ": " << words[i] << " != " << want;
    }
  }
}

TEST_F(FlexoTest, SingleBeamModeDoublesTheByteOfChannelTwo) {
  FlexoEngine& e = MakeFlexo("1", 0);
  // Channels 0 and 1 carry values of their own, so any share they had in the word would show. The
  // word must be channel 2 alone, in both halves: 0x3A gives 0x3A3A.
  const std::vector<BYTE> other = {0x11, 0x22, 0x33, 0x44};
  const std::vector<BYTE> c2 = {0x3A, 0x00, 0xFF, 0x80};
  EXPECT_EQ(Words(e, other, other, c2), (std::vector<uint16_t>{0x3A3A, 0x0000, 0xFFFF, 0x8080}));
  EXPECT_FALSE(ORVERROR_IsError());
}

TEST_F(FlexoTest, SizesThatAreNotMultiplesOfFourAreRefused) {
  // In the log texts, size X is the channel count and size Y the pixel count: 1002 leaves a rest
  // of 2, and 3 channels are not a full group of four. Packed files are held to the same rule as
  // three-plane ones.
  struct Case {
    WORD fileType;
    DWORD channels, pixels;
    const char* line;
  } cases[] = {
      {FT_GRT, 4, 1002, "ReorganizeMemoryC Size Y must be modulo 4 \n"},
      {FT_GRT, 3, 1000, "ReorganizeMemoryC Size X must be modulo 4 \n"},
      {FT_SEP, 4, 1002, "ReorganizeMemoryC Size Y must be modulo 4 \n"},
  };
  for (const Case& c : cases) {
    FlexoEngine& e = MakeFlexo("0", 1);
    e.m_wFileType = c.fileType;
    // Four rows of 1004 pixels, more than any of the cases asks for.
    std::vector<BYTE> src(4 * 1004, 1), dst(4 * 1004, 0);
    EXPECT_EQ(e.ReorganizeMemoryC(src.data(), dst.data(), c.channels, c.pixels), FALSE);
    EXPECT_EQ(ORVERROR_GetLastError(), 2001u);
    EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
  }
  // What the block size gives always passes.
  FlexoEngine& e = MakeFlexo("0", 1);
  // 1001 is itself no multiple of four, so the block size can't simply be the pulses of a turn.
  e.m_dwPulsesPerTurn = 1001;
  EXPECT_EQ(e.GetBlockPixels() % 4, 0u);
}

TEST_F(FlexoTest, PackedFilesInterleaveFourPixelsOfEachChannel) {
  FlexoEngine& e = MakeFlexo("0", 1);
  e.m_wFileType = FT_SEP;
  const DWORD p = 8;
  // A packed file keeps one byte for each pixel and channel, so the output is as long as the
  // source, not two bytes a pixel as for three planes.
  std::vector<BYTE> src(4 * p), dst(4 * p, 0);
  for (DWORD i = 0; i < 4 * p; ++i) src[i] = static_cast<BYTE>(i);  // channel c, pixel x: c * 8 + x
  ASSERT_EQ(e.ReorganizeMemoryC(src.data(), dst.data(), 4, p), TRUE);
  // Each group of 16 bytes holds four pixels of channel 0, then of 1, 2 and 3. Pixel 4 of channel
  // 1 has the value 12 and lands at 16 + 4 = 20.
  const std::vector<BYTE> want = {0,  1,  2,  3,  8,  9,  10, 11, 16, 17, 18, 19, 24, 25, 26, 27,
                                  4,  5,  6,  7,  12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31};
  EXPECT_EQ(dst, want);
}

TEST_F(FlexoTest, ReorganisationTimesAreLoggedAndNoneReadsNotAvailable) {
  MakeFlexo("0", 1);
  // The times are logged when the engine is destroyed. This one never reorganised anything, so all
  // three figures must read n/a.
  flexo_.reset();
  EXPECT_NE(Log().find("Times For ReOrg n/a ( Min n/a, Max n/a )\n"), std::string::npos);
  FlexoEngine& e = MakeFlexo("0", 1);
  const std::vector<BYTE> row(4, 100);
  Words(e, row, row, row);
  Words(e, row, row, row);
  flexo_.reset();
  const std::string log = Log();
  // The first engine's n/a line is still in the log, so the search runs from the end, and the line
  // is cut at its newline before n/a is looked for.
  const size_t last = log.rfind("Times For ReOrg ");
  ASSERT_NE(last, std::string::npos);
  const std::string line = log.substr(last, log.find('\n', last) - last);
  EXPECT_EQ(line.find("n/a"), std::string::npos) << line;
  EXPECT_NE(line.find(" us ( Min "), std::string::npos) << line;
  EXPECT_NE(log.find("ReorganizeMemoryC for 664 Mode\n"), std::string::npos);
}

// The operator reads what happened; the log keeps the check's own name.
TEST_F(FlexoTest, TheLoweredSpeedIsShownInTheOperatorsWords) {
  HDWSETUP_SetSetupValue(burnjob::SETUP_MAX_PULSE_FREQUENCY, 12000);
  FlexoEngine& e = MakeFlexo("0", 1);
  // 6.4 m/s on 600 mm with 18000 pulses is 192000 Hz. The limit of 12000 Hz allows 12 * 600 /
  // 18000 = 0.40 m/s.
  burnjob::CurrentSpeedMS() = 6.4;
  InfoTexts shown;
  rigstatus::SetStatusSink(&shown);
  e.CheckPLLPulseFrequence(600, 18000);
  // The sink points at a local object, so it is taken away before the first ASSERT, which could
  // leave the test early.
  rigstatus::SetStatusSink(nullptr);
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0].find("CheckPLL"), std::string::npos) << shown.texts[0];
  EXPECT_NE(shown.texts[0].find("Speed reduced from 6.40 to 0.40 m/s"), std::string::npos) << shown.texts[0];
  EXPECT_NE(Log().find("CheckPLLPulseFrequence  Speed reduced from 6.40 to 0.40 m/s \n"), std::string::npos);
}

// Kilohertz times millimetres gives metres per second, so the highest speed is limit in kHz *
// circumference / pulses. 12500 Hz counts as 12 kHz and gives 0.40, not 0.4167; 13 kHz gives
// 0.4333, cut to 0.43.
TEST_F(FlexoTest, TooHighAPulseFrequencyLowersTheSpeed) {
  struct Case {
    double limit;  // setup 37
    double speed, circumference;
    DWORD pulses;
    double result;
  } cases[] = {
      {12000, 6.0, 600, 18000, 0.4},   // 180000 Hz; 12 x 600 / 18000
      {0, 6.0, 600, 18000, 0.4},       // 0 means 12000
      {12500, 6.0, 600, 18000, 0.4},   // whole kHz: not 0.41
      {13000, 6.0, 600, 18000, 0.43},  // cut to hundredths
      {12000, 0.3, 600, 18000, 0.3},   // 9000 Hz: kept
      {12000, 0.4, 600, 18000, 0.4},   // exactly the limit: kept
  };
  for (const Case& c : cases) {
    HDWSETUP_SetSetupValue(burnjob::SETUP_MAX_PULSE_FREQUENCY, c.limit);
    FlexoEngine& e = MakeFlexo("0", 1);
    // The speed is library state that the check itself lowers, so it is set anew for each case.
    burnjob::CurrentSpeedMS() = c.speed;
    EXPECT_EQ(e.CheckPLLPulseFrequence(c.circumference, c.pulses), TRUE);
    EXPECT_NEAR(burnjob::CurrentSpeedMS(), c.result, 1e-12) << c.limit << " " << c.speed;
  }
  EXPECT_NE(Log().find("CheckPLLPulseFrequence  Speed reduced from 6.00 to 0.40 m/s \n"), std::string::npos);
  // The log covers all cases, and only the last one starts at 0.40, so this line would come from
  // it alone.
  EXPECT_EQ(Log().find("Speed reduced from 0.40"), std::string::npos) << "a speed at the limit is not reduced";
}

TEST_F(FlexoTest, PlotHeightIsCheckedAgainstTheCircumference) {
  // Repeats times repeat height plus start Y is held against 600 mm, with 1 mm of tolerance. 4 *
  // 150.4 = 601.6 is refused and left as it is. 4 * 150.2 = 600.8 is shrunk to one row of 1/30 mm
  // below the turn, 149.9917 for each repeat. The plot pulses leave out the start Y: 4 * 140 * 30
  // = 16800 with or without it. The cast cuts off the fraction, so the shrunk case expects the
  // result of the same expression, not a rounded figure.
  struct Case {
    WORD repeats;
    double repeatHeight, startY;
    double repeatHeightAfter;
    DWORD plotPulses;
    DWORD error;
  } cases[] = {
      {4, 150.4, 0.0, 150.4, 18048, 4002},                    // 1.6 mm too high: kept and refused
      {4, 150.2, 0.0, (600.0 - 1.0 / 30.0) / 4, static_cast<DWORD>((600.0 - 1.0 / 30.0) * 30.0), 0},  // 0.8 mm
      {4, 150.0, 0.0, 150.0, 18000, 0},                       // a full turn
      {4, 140.0, 40.0, 140.0, 16800, 0},                      // 600 with the start Y
      {4, 140.0, 40.5, 140.0, 16800, 4002},
  };
  *burnjob::EngineSetup() = MakeSetup({file_});
  // At 30 rows per mm this circumference makes the 18000 pulses per turn expected below.
  burnjob::EngineSetup()->dbUmfang = 600.0;
  for (const Case& c : cases) {
    FlexoEngine& e = MakeFlexo("0", 1);
    e.m_wRepeats = c.repeats;
    e.m_dbRepeatHeight = c.repeatHeight;
    e.m_dbStartY = c.startY;
    e.m_dbResY = 30.0;
    e.CalcPLLPulses();
    SCOPED_TRACE(c.repeatHeight);
    EXPECT_DOUBLE_EQ(e.m_dbRepeatHeight, c.repeatHeightAfter);
    EXPECT_EQ(e.m_dwPulsesPerTurn, 18000u);
    EXPECT_EQ(e.m_dwPlotHeightPulses, c.plotPulses);
    EXPECT_EQ(ORVERROR_IsError() ? ORVERROR_GetLastError() : 0u, c.error);
  }
  EXPECT_NEAR((600.0 - 1.0 / 30.0), 599.9667, 1e-4);
  EXPECT_NEAR((600.0 - 1.0 / 30.0) / 4, 149.9917, 1e-4);
}

TEST_F(FlexoTest, StartYTurnsEachValveRow) {
  // The shift is start Y times 30 rows per mm, taken round the turn of 18000. 600 mm is a whole
  // turn and moves nothing, 610 mm gives 18300 and so 300, and -10 mm gives -300, which wraps to
  // 17700.
  struct Case {
    double startY;
    DWORD at;  // where byte 0 lands
  } cases[] = {{10.0, 300}, {0.0, 0}, {600.0, 0}, {610.0, 300}, {-10.0, 17700}};
  for (const Case& c : cases) {
    FlexoEngine& e = MakeFlexo("0", 1);
    e.m_dwPulsesPerTurn = 18000;
    e.m_dbResY = 30.0;
    e.m_dbStartY = c.startY;
    // The help buffer must be there before the row is turned, so the test stops here if it can't
    // be made.
    ASSERT_EQ(e.CreateHelpBuffer(), TRUE);
    std::vector<BYTE> row(18000 + 8, 0);
    row[0] = 0xAB;
    row[18000] = 0x77;  // padding beyond the turn stays
    e.ShiftRowByStartY(row.data());
    EXPECT_EQ(row[c.at], 0xAB) << c.startY;
    // The marker is found once only, so the byte was moved and no copy stayed at the old place.
    EXPECT_EQ(std::count(row.begin(), row.end(), 0xAB), 1);
    EXPECT_EQ(row[18000], 0x77);
  }
}

TEST_F(FlexoTest, StartPositionOnTheScreen) {
  struct Case {
    BOOL center;
    double referenceFirst;  // setup 117
    double result;
  } cases[] = {
      {1, 0, 400.0},  // 50 + 1000 / 2 - (0 + 300) / 2
      {0, 1, 70.0},   // zero point + the record's start
      {0, 0, 20.0},   // the record's start only
  };
  HDWSETUP_SetSetupValue(SETUP_START_POSITION_MM, 50.0);
  HDWSETUP_SetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM, 1000.0);
  // Start X is set to 0 so that the file adds nothing to the first centred result.
  ORVFILE_SetParameter(file_, KGV_START_X, 0.0, WORD{1});
  for (const Case& c : cases) {
    HDWSETUP_SetSetupValue(SETUP_REFERENCE_FIRST, c.referenceFirst);
    *burnjob::EngineSetup() = MakeSetup({file_});
    burnjob::EngineSetup()->bCenter = c.center;
    FlexoEngine& e = MakeFlexo("0", 1);
    e.m_dbTotalWidthMM = 300.0;
    EXPECT_DOUBLE_EQ(e.GetScreenStartPos(), c.result);
  }
  // Every file's start X counts in the centring.
  HORV second = MakeFile(10.0, 30.0);
  ORVFILE_SetParameter(second, KGV_START_X, 40.0, WORD{1});
  *burnjob::EngineSetup() = MakeSetup({file_, second});
  burnjob::EngineSetup()->bCenter = 1;
  FlexoEngine& e = MakeFlexo("0", 1);
  e.m_dbTotalWidthMM = 300.0;
  // 40 mm more start X shifts the centred start back by half of it: 50 + 500 - (40 + 300) / 2 =
  // 380.
  EXPECT_DOUBLE_EQ(e.GetScreenStartPos(), 380.0);
}

TEST_F(FlexoTest, FileStartXMovesTheHeadEitherWay) {
  FlexoEngine& e = MakeFlexo("0", 1);
  const int64_t start = iocards::sim::HeadPosition();
  e.m_dbStartX = 0.0;
  EXPECT_EQ(e.MoveToFileStartXPosition(), TRUE);
  EXPECT_EQ(iocards::sim::HeadPosition(), start);
  e.m_dbStartX = 3.0;
  EXPECT_EQ(e.MoveToFileStartXPosition(), TRUE);
  const int64_t forth = iocards::sim::HeadPosition() - start;
  // Asks only for some movement, so the test doesn't depend on the drive's steps per mm or its
  // direction.
  EXPECT_NE(forth, 0);
  e.m_dbStartX = -3.0;
  EXPECT_EQ(e.MoveToFileStartXPosition(), TRUE);
  // The move counts from where the head stands: -3 mm after +3 mm ends at the start and not on its
  // other side.
  EXPECT_EQ(iocards::sim::HeadPosition(), start);
}

TEST_F(FlexoTest, ScreenAirIsSwitchedOnOnlyWhenTheSetupAsksForIt) {
  for (double air : {0.0, 1.0}) {
    HDWSETUP_SetSetupValue(SETUP_SCREEN_AIR, air);
    FlexoEngine& e = MakeFlexo("0", 1);
    // Cleared after the engine is made, so that only commands sent by the switching itself are
    // counted.
    iocards::sim::ClearRecords();
    EXPECT_EQ(e.SwitchScreenPressureOn(), TRUE);
    EXPECT_EQ(!iocards::sim::Commands().empty(), air != 0.0) << air;
    EXPECT_EQ(e.GetScreenAirFlag(), static_cast<DWORD>(air));
  }
}

TEST_F(FlexoTest, RecordDefaultsProgressWeightAndCacheRows) {
  *burnjob::EngineSetup() = MakeSetup({file_});
  // A reference to the shared setup, not a copy: the engine sees the values written through it
  // below.
  CEngraveSetup& setup = *burnjob::EngineSetup();
  FlexoEngine& e = MakeFlexo("0", 1);

  // A zoom of 0 counts as not set and becomes 100 percent; any other value, such as 80, must stay.
  setup.dbVertZoom = 0.0;
  EXPECT_EQ(e.ApplyVerticalZoom(), TRUE);
  EXPECT_EQ(setup.dbVertZoom, 100.0);
  setup.dbVertZoom = 80.0;
  e.ApplyVerticalZoom();
  EXPECT_EQ(setup.dbVertZoom, 80.0);

  // A report once the head has gone the weight on: 1 mm, 0.2 mm in a test output.
  struct Step {
    BOOL test;
    double headMM;
    bool sent;
  };
  for (const Step c : {Step{0, 0.5, false}, Step{0, 1.0, true}, Step{1, 0.19, false}, Step{1, 0.2, true},
                       Step{1, 0.5, true}}) {
    SCOPED_TRACE(testing::Message() << "test output " << c.test << " at " << c.headMM << " mm");
    setup.bTestOutput = c.test;
    e.m_dbHeadPosMM = 0.0;
    // Done with the head at 0, so the way to headMM is measured from there in every step and
    // nothing is carried over from the step before.
    e.ShowProgress(1, 1.0, 1);  // starts the count again
    e.m_dbHeadPosMM = c.headMM;
    // Emptied after the restart, so a message sent by that call is not counted as the report under
    // test.
    enginetest::Callbacks().clear();
    e.ShowProgress(0, 5.0, 100);
    EXPECT_EQ(enginetest::CallbacksWith(GUIMSG_HEADPOSITION).size(), c.sent ? 1u : 0u);
  }

  // Set by hand, because the 132 rows expected next belong to this valve spacing.
  e.RowsBetweenTwoValves = 16;
  EXPECT_EQ(e.GetReadCacheRows(), 132u);
}

}  // namespace
