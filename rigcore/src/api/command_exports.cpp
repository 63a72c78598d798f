/*
 * Answers questions about the command table, sends command texts to the device and offers two
 * small text helpers. Table lookups and helpers need no device, while both send functions ask
 * NeedDevice first. The padding helper works in a buffer shared through Globals.
 */
#include <cstring>

#include "api/export_guard.h"
#include "commands/command_table.h"
#include "orv/text.h"
#include "rigcore/rigcore.h"

using namespace rigcore;

WORD RIGCORE_InitKommando(SKOMMANDO* rows) {
  if (!rows) return kKommandoCount;
  CKommandoHelp help;
  for (WORD i = 0; i < kKommandoCount; ++i) {
    help.GetKommandoOrReceive(rows[i].szKommando, i, 0);
    help.GetKommandoDescription(rows[i].szDescription, i);
  }
  return kKommandoCount;
}

char* RIGCORE_GetKommando(char* destination, WORD row) {
  if (!destination) return nullptr;
  CKommandoHelp help;
  return help.GetKommandoOrReceive(destination, row, 0);
}

BOOL RIGCORE_GetReceiveNecessary(char* text) {
  if (!text) return FALSE;
  if (text[0] == '@') {
    // The length of the whole text equals the rest after '@' plus its terminator: for "@AB" 3
    // bytes move, 'A', 'B' and the zero. The ranges overlap, hence memmove.
    std::memmove(text, text + 1, std::strlen(text));
    return TRUE;
  }
  // The second character is read only if the first is not the terminator, so an empty text is not
  // read past its end.
  char firstTwo[3] = {text[0], text[0] ? text[1] : '\0', '\0'};
  for (WORD i = 0; i < kKommandoCount; ++i) {
    const KommandoRow* r = KommandoAt(i);
    if (std::strcmp(firstTwo, r->code) == 0) return std::strcmp(r->receive, "y") == 0 ? TRUE : FALSE;
  }
  return FALSE;
}

BOOL RIGCORE_SendKommando(const char* text) {
  CDevice* d = NeedDevice("RIGCORE_SendKommando");
  return d && text ? d->SendOrRecord(text) : FALSE;
}

BOOL RIGCORE_SendKommandoWithAnswer(const char* text, char* answer) {
  CDevice* d = NeedDevice("RIGCORE_SendKommandoWithAnswer");
  if (!d || !text || !answer) return FALSE;
  if (d->SendKommandoWithAnswer(text, answer, kAnswerSize)) return TRUE;
  // The caller asked for this exchange: its loss is the caller's error to show.
  RIG_LOG("RIGCORE_SendKommandoWithAnswer '%s' not answered \n", text);
  RecordErrorIfNone(ERR_DEVICE_NOT_READY, "rigcore", __LINE__);
  return FALSE;
}

char* RIGCORE_pMakeConstlenString(WORD width, char pad, const char* text) {
  char* buffer = Globals().constlenBuffer;
  constexpr size_t kSize = sizeof(Globals().constlenBuffer);
  // The zeros also end the padded result, because the copy at the end brings no terminator with
  // it.
  std::memset(buffer, 0, kSize);
  if (!text) text = "";
  size_t length = std::strlen(text);
  // A width the buffer cannot pad to takes the text as it is; a longer text keeps its leading characters.
  if (width >= kSize - 1 || length > width) {
    orv::CopyText(buffer, kSize, std::string_view(text, width >= kSize - 1 ? length : width));
    return buffer;
  }
  // Width 6, pad '0' and "42" give 4 pads and "000042". The check above ensures that length is at
  // most width, so this cannot wrap around.
  size_t pads = width - length;
  std::memset(buffer, pad, pads);
  std::memcpy(buffer + pads, text, length);
  return buffer;
}

int RIGCORE_DelStr(char* buffer, WORD size) {
  if (buffer) std::memset(buffer, 0, size);
  return 0;
}
