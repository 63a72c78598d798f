#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"

namespace rigcore {

// The controller's vocabulary: 91 rows sorted by code. Every command the
// driver sends is taken from here by row, so each code lives in one place.
constexpr WORD kKommandoCount = 91;

struct KommandoRow {
  const char* code;         // at most 4 characters
  const char* receive;      // "y" answer expected, "n" not
  const char* description;  // at most 40 characters
};

// Rows the driver sends on its own.
constexpr WORD KOM_BC = 3;
constexpr WORD KOM_BF = 5;
constexpr WORD KOM_BO = 6;
constexpr WORD KOM_BS = 7;
constexpr WORD KOM_BU = 8;
constexpr WORD KOM_DF = 12;
constexpr WORD KOM_DI = 13;
constexpr WORD KOM_DK = 14;
constexpr WORD KOM_DN = 17;
constexpr WORD KOM_DO = 18;
constexpr WORD KOM_DS = 20;
constexpr WORD KOM_EP = 21;
constexpr WORD KOM_FO = 25;
constexpr WORD KOM_FP = 26;
constexpr WORD KOM_GC = 28;
constexpr WORD KOM_GE = 30;
constexpr WORD KOM_GH = 32;
constexpr WORD KOM_GR = 33;
constexpr WORD KOM_GS = 34;
constexpr WORD KOM_HP = 37;
constexpr WORD KOM_HS = 38;
constexpr WORD KOM_IP = 40;
constexpr WORD KOM_LF = 42;
constexpr WORD KOM_LG = 43;
constexpr WORD KOM_LN = 44;
constexpr WORD KOM_LR = 45;
constexpr WORD KOM_LY = 46;
constexpr WORD KOM_PS = 55;
constexpr WORD KOM_QU = 56;
constexpr WORD KOM_RD = 58;
constexpr WORD KOM_RO = 63;
constexpr WORD KOM_RV = 66;
constexpr WORD KOM_RX = 67;
constexpr WORD KOM_SA = 68;
constexpr WORD KOM_SO = 72;
constexpr WORD KOM_ST = 73;
constexpr WORD KOM_TV = 79;
constexpr WORD KOM_WN = 84;
constexpr WORD KOM_WO = 85;
constexpr WORD KOM_XC0 = 87;
constexpr WORD KOM_XC1 = 88;
constexpr WORD KOM_YI0 = 89;
constexpr WORD KOM_YI1 = 90;

// The row, or nullptr for a row of kKommandoCount or more.
ORV_EXPORT const KommandoRow* KommandoAt(WORD row);
// The row's code ("" for a row outside the table).
ORV_EXPORT const char* KommandoCode(WORD row);

// Longest command text the channel takes (the constant-length buffer's).
constexpr size_t kMaxKommandoLength = 79;

// A text the channel may carry: 1 to kMaxKommandoLength printable ASCII
// characters. A line end or other control character would frame a second
// command behind the first, so such a text is never sent.
ORV_EXPORT bool IsSendableKommando(const char* text);

// IsSendableKommando; a refused text is logged with where and recorded as
// ERR_VALUE_OUT_OF_RANGE under the source name.
bool CheckSendable(const char* text, const char* where, const char* source);

// Appends value right-aligned in width digits padded with "0" (the form of
// every numeric argument) to the text in out. false, out unchanged, when the
// value needs more than width digits or out cannot hold them: a cut argument
// would move the machine somewhere else than asked.
ORV_EXPORT bool AppendFixedWidth(char* out, size_t size, unsigned width, uint32_t value);

// The row's code followed by the fixed-width value; false, with out emptied,
// where AppendFixedWidth refuses or for a row outside the table.
ORV_EXPORT bool MakeArgKommando(char* out, size_t size, WORD row, unsigned width, uint32_t value);

// A helper around each table access, as the driver's callers use it.
class ORV_EXPORT CKommandoHelp {
 public:
  virtual ~CKommandoHelp() = default;
  // which 0: the code, else the answer flag; nullptr (destination unchanged)
  // for a row outside the table. destination holds at least 5 bytes.
  char* GetKommandoOrReceive(char* destination, WORD row, int which);
  // destination holds at least 41 bytes; rows 0 to 90 only.
  char* GetKommandoDescription(char* destination, WORD row);
};

}  // namespace rigcore
