/*
 * Checks the command table and the functions that build, send and answer commands on top of it. A
 * command is a code of two to four characters, some with a fixed-width argument appended; the
 * table says which ones answer. Text checks run before anything is sent, so refused texts must
 * leave the simulated card's command list empty. The last tests follow answers back, through the
 * buffer size on both channels and into the bits of the status word.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "commands/command_table.h"
#include "device/chw_flexo_qor.h"
#include "device/chw_tarn.h"
#include "device_fixture.h"
#include "rigcore/rigcore.h"

namespace {

using rigcore::CHwFlexoQOR;
using rigcore::CHwTarn;

// Makes no device by itself. Tests that go through the driver call RIGCORE_InitMaschinenType first
// and clear it at their end; the others use the table or make devices directly.
class CommandTest : public rigtest::DeviceTest {};

TEST_F(CommandTest, TableHas91RowsInByteOrderWithTheirAnswerFlags) {
  // A null pointer asks for the number of rows, which a caller needs to size its array before the
  // second call.
  ASSERT_EQ(RIGCORE_InitKommando(nullptr), 91);
  SKOMMANDO rows[92];
  // The array has one row more than the table, and the fill pattern shows whether the copy ran
  // into it.
  std::memset(rows, 0x7F, sizeof rows);
  ASSERT_EQ(RIGCORE_InitKommando(rows), 91);
  EXPECT_EQ(static_cast<unsigned char>(rows[91].szKommando[0]), 0x7Fu);  // nothing beyond row 90

  const std::set<int> answering = {14, 28, 29, 30, 31, 32, 33, 34, 35, 40, 55, 62, 64, 66, 67, 73, 79, 83};
  rigcore::CKommandoHelp help;
  for (int i = 0; i < 91; ++i) {
    SCOPED_TRACE(i);
    size_t codeLength = std::strlen(rows[i].szKommando);
    EXPECT_GE(codeLength, 2u);
    EXPECT_LE(codeLength, 4u);
    EXPECT_LE(std::strlen(rows[i].szDescription), 40u);
    if (i > 0) {
      // Strictly ascending by strcmp, so duplicates are excluded too. Digits sort before capitals
      // and capitals before small letters, which puts 2SVe into row 0.
      EXPECT_LT(std::strcmp(rows[i - 1].szKommando, rows[i].szKommando), 0);
    }
    // Starts as a question mark, so a flag that was not written matches neither y nor n.
    char flag[5] = "?";
    ASSERT_NE(help.GetKommandoOrReceive(flag, static_cast<WORD>(i), 1), nullptr);
    EXPECT_STREQ(flag, answering.count(i) ? "y" : "n");
    char code[5] = {};
    ASSERT_EQ(RIGCORE_GetKommando(code, static_cast<WORD>(i)), code);
    EXPECT_STREQ(code, rows[i].szKommando);
  }
  EXPECT_STREQ(rows[0].szKommando, "2SVe");
  EXPECT_STREQ(rows[73].szKommando, "St");
  EXPECT_STREQ(rows[70].szDescription, "scanner init ");
  EXPECT_STREQ(rows[61].szDescription, "calibrate head encoder (with 640 mm)");
  EXPECT_STREQ(rows[89].szDescription, "");
  EXPECT_STREQ(rows[90].szDescription, "");
  EXPECT_STREQ(rows[90].szKommando, "Yi1");

  // 91 is the first number beyond the table. The call returns null and leaves the caller's text as
  // it was.
  char untouched[5] = "abc";
  EXPECT_EQ(RIGCORE_GetKommando(untouched, 91), nullptr);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_NE(Log().find("CKommandoHelp::GetKommandoOrReceive wrong number  \n"), std::string::npos);
}

TEST_F(CommandTest, AnswerIsExpectedByTheFirstTwoCharactersOrALeadingAt) {
  // after is the text once the call returns: a leading @ forces the answer to TRUE and is removed
  // in place. So @Sa becomes Sa with TRUE, while plain Sa gives FALSE. Gs1234 counts by its first
  // two characters, and G is too short to match.
  struct Case {
    const char* text;
    BOOL expected;
    const char* after;
  } cases[] = {
      {"@Sa", TRUE, "Sa"},   {"@", TRUE, ""},          {"Gs", TRUE, "Gs"},   {"Gs1234", TRUE, "Gs1234"},
      {"St", TRUE, "St"},    {"Sa", FALSE, "Sa"},      {"Xc1", FALSE, "Xc1"}, {"2SVe", FALSE, "2SVe"},
      {"G", FALSE, "G"},     {"", FALSE, ""},          {"Zz", FALSE, "Zz"},
  };
  for (const Case& c : cases) {
    char text[16];
    // The function edits its argument, so it gets a writable copy instead of the literal.
    std::strcpy(text, c.text);
    EXPECT_EQ(RIGCORE_GetReceiveNecessary(text), c.expected) << c.text;
    EXPECT_STREQ(text, c.after) << c.text;
  }
}

TEST_F(CommandTest, FixedWidthArgumentsArePaddedAndNeverCut) {
  EXPECT_STREQ(RIGCORE_pMakeConstlenString(6, '0', "123"), "000123");
  EXPECT_STREQ(RIGCORE_pMakeConstlenString(2, '0', "123"), "12");  // callers rely on the cut form
  EXPECT_STREQ(RIGCORE_pMakeConstlenString(3, ' ', "7"), "  7");
  // Near the upper limit nothing is padded: for 79 places the single digit comes back as it is.
  // Longer texts are cut to 79 characters even when 200 are asked for.
  EXPECT_STREQ(RIGCORE_pMakeConstlenString(79, '0', "5"), "5");
  char overlong[100];
  std::memset(overlong, 'x', 99);
  overlong[99] = '\0';
  EXPECT_EQ(std::strlen(RIGCORE_pMakeConstlenString(200, '0', overlong)), 79u);

  // The driver's own arguments: an argument that does not fit is refused.
  char command[16];
  EXPECT_TRUE(rigcore::MakeArgKommando(command, sizeof command, rigcore::KOM_FP, 6, 123));
  EXPECT_STREQ(command, "Fp000123");
  EXPECT_TRUE(rigcore::MakeArgKommando(command, sizeof command, rigcore::KOM_HP, 6, 999999));
  EXPECT_STREQ(command, "Hp999999");
  // 1000000 has seven digits for six places. Cutting it would send a different, valid-looking
  // position, so the call fails and empties the command.
  EXPECT_FALSE(rigcore::MakeArgKommando(command, sizeof command, rigcore::KOM_FP, 6, 1000000));
  EXPECT_STREQ(command, "");
  // Two characters of code and six digits need nine bytes with the terminator; 8 is one short.
  EXPECT_FALSE(rigcore::MakeArgKommando(command, 8, rigcore::KOM_FP, 6, 1));  // no room for the end
  EXPECT_TRUE(rigcore::MakeArgKommando(command, sizeof command, rigcore::KOM_FO, 3, 42));
  EXPECT_STREQ(command, "Fo042");
  EXPECT_FALSE(rigcore::MakeArgKommando(command, sizeof command, 91, 3, 1));

  char lens[16] = "Rd";
  CHwFlexoQOR device;
  EXPECT_EQ(device.AppendStepCount(lens, sizeof lens, 120), TRUE);
  EXPECT_STREQ(lens, "Rd000120");
  char back[16] = "Ro";
  // Unlike MakeArgKommando, a failed append keeps the text already in the buffer, so Ro is still
  // there afterwards.
  EXPECT_EQ(device.AppendStepCount(back, sizeof back, 1000000), FALSE);
  EXPECT_STREQ(back, "Ro");
  EXPECT_EQ(device.AppendStepCount(back, 8, 1), FALSE);  // no room for the end
  EXPECT_STREQ(back, "Ro");
}

TEST_F(CommandTest, TextsThatCouldCarryASecondCommandAreNotSent) {
  ASSERT_EQ(RIGCORE_InitMaschinenType(SMASCHINENTYPE{2, 0, 6, 37}, FALSE), TRUE);
  iocards::sim::ClearRecords();
  // Covers carriage return and line feed inside and between commands, another control character,
  // DEL, the empty text and bytes beyond ASCII. One such character anywhere refuses the whole
  // text, not just the part after it.
  const char* refused[] = {"Qu\rSa", "Qu\nSa", "Fp000012\r\nHp", "\x01Qu", "Qu\x7f", "", "Gs\xc3\xa4"};
  for (const char* text : refused) {
    // Cleared for each text, so the error checked below stems from this call and not from the one
    // before.
    ORVERROR_ClearError();
    EXPECT_EQ(RIGCORE_SendKommando(text), FALSE) << text;
    EXPECT_EQ(ORVERROR_GetLastError(), ERR_VALUE_OUT_OF_RANGE) << text;
    char answer[20] = "unchanged";
    EXPECT_EQ(RIGCORE_SendKommandoWithAnswer(text, answer), FALSE) << text;
  }
  std::string longText(80, 'Q');
  EXPECT_EQ(RIGCORE_SendKommando(longText.c_str()), FALSE);
  EXPECT_TRUE(iocards::sim::Commands().empty());
  ORVERROR_ClearError();
  // A blank is a printable part of some commands' arguments.
  EXPECT_EQ(RIGCORE_SendKommando("Qu"), TRUE);
  EXPECT_EQ(Sent(), std::vector<std::string>{"Qu"});
  RIGCORE_ClearMaschinenType();
}

TEST_F(CommandTest, AnswerBufferSizeIsRespectedOnBothChannels) {
  CHwTarn tarn;  // the I/O card channel
  CHwFlexoQOR flexo;  // the Vesk channel
  for (rigcore::CDevice* device : {static_cast<rigcore::CDevice*>(&tarn), static_cast<rigcore::CDevice*>(&flexo)}) {
    char answer[8];
    std::memset(answer, 'x', sizeof answer);
    // The answer needs seven bytes with its terminator. When it does not fit, the buffer holds an
    // empty string and no partial answer; size 7 is the exact fit.
    EXPECT_EQ(device->SendKommandoWithAnswer("Gh", answer, 4), FALSE);  // "123456" does not fit 4
    EXPECT_EQ(answer[0], '\0');
    EXPECT_EQ(answer[4], 'x');  // nothing written beyond the size given
    EXPECT_EQ(device->SendKommandoWithAnswer("Gh", answer, 7), TRUE);
    EXPECT_STREQ(answer, "123456");
    EXPECT_EQ(device->SendKommandoWithAnswer("Gh", answer, 0), FALSE);
  }
  auto commands = iocards::sim::Commands();
  // Two commands per device: the calls with size 4 and 7 were sent, the one with size 0 was
  // refused beforehand. Entry 0 is therefore the first from tarn and entry 2 the first from flexo.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].channel, "IOD");
  EXPECT_EQ(commands[2].channel, "Vesk");
}

TEST_F(CommandTest, StatusAnswerIsTwoRawBytesLowFirst) {
  ASSERT_EQ(RIGCORE_InitMaschinenType(SMASCHINENTYPE{2, 0, 6, 37}, FALSE), TRUE);
  // A zero low byte must not end the word: bit 8 sits in the second byte.
  iocards::sim::SetStatusWord(0x0100);
  // Four places more than the word has bits, filled with 7 to show that the surplus ones are set
  // to 0 and not skipped.
  int values[20];
  std::fill(std::begin(values), std::end(values), 7);
  ASSERT_EQ(RIGCORE_GetButtonLED(values, 20), TRUE);
  for (int bit = 0; bit < 16; ++bit) EXPECT_EQ(values[bit], bit == 8 ? 1 : 0) << bit;
  for (int i = 16; i < 20; ++i) EXPECT_EQ(values[i], 0);
  // A one-byte answer leaves the high byte clear.
  iocards::sim::SetAnswer("St", "\x03");
  ASSERT_EQ(RIGCORE_GetButtonLED(values, 16), TRUE);
  for (int bit = 0; bit < 16; ++bit) EXPECT_EQ(values[bit], bit < 2 ? 1 : 0) << bit;
  // With fewer than 16 places the values are only cleared.
  std::fill(std::begin(values), std::end(values), 7);
  // Ten places would hold only part of the word, so no bits are delivered. values[10] keeps its 7,
  // as it lies beyond the size given.
  ASSERT_EQ(RIGCORE_GetButtonLED(values, 10), TRUE);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(values[i], 0);
  EXPECT_EQ(values[10], 7);
  RIGCORE_ClearMaschinenType();
}

}  // namespace
