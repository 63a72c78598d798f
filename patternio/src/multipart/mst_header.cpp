/*
 * Reads the little-endian header fields and turns a run list of row counts into row lengths and
 * positions. The builder walks the list twice: the first pass only adds up and refuses, the second
 * fills vectors of known size. The caller's tables therefore change only on Ok.
 */
#include "multipart/mst_header.h"

#include <utility>

#include "orv/endian.h"

void SMstHeader::Decode(const BYTE* b) {
  wRunPairs = orv::ReadLE16(b + 2);
  wDrop = orv::ReadLE16(b + 6);
  wBytesPerRow = orv::ReadLE16(b + 8);
  wPixelSize = orv::ReadLE16(b + 12);
  wEngraveWidth = orv::ReadLE16(b + 14);
  wEngraveMode = orv::ReadLE16(b + 16);
  wRows = orv::ReadLE16(b + 24);
  wCircumference = orv::ReadLE16(b + 32);
  if (wCircumference == 0) wCircumference = kDefaultCircumference;
  wOpenArea = orv::ReadLE16(b + 36);
}

MstRunListResult BuildMstRowTables(const BYTE* runList, DWORD pairs, WORD bytesPerRow, SMstRowTables& tables) {
  uint64_t total = 0, dataRows = 0;
  for (DWORD i = 0; i < pairs; ++i) {
    const WORD full = orv::ReadLE16(runList + 4ull * i), empty = orv::ReadLE16(runList + 4ull * i + 2);
    total += uint64_t{full} + empty;
    dataRows += full;
  }
  if (total == 0) return MstRunListResult::NoRows;
  if (total > kMstMaxRows) return MstRunListResult::TooManyRows;
  // The total is bounded first, so this product cannot wrap in 64 bits.
  if (dataRows * bytesPerRow > 0xFFFFFFFFull) return MstRunListResult::BeyondPositions;

  SMstRowTables made;
  made.lengths.reserve(total);
  made.positions.reserve(total);
  DWORD position = 0;
  for (DWORD i = 0; i < pairs; ++i) {
    const WORD full = orv::ReadLE16(runList + 4ull * i), empty = orv::ReadLE16(runList + 4ull * i + 2);
    for (WORD n = 0; n < full; ++n) {
      made.lengths.push_back(bytesPerRow);
      made.positions.push_back(position);
      position += bytesPerRow;
    }
    // An empty row takes the position of the next data row: pairs (2,1) and (1,0) with 10 bytes
    // give lengths 10 10 0 10, positions 0 10 20 20.
    made.lengths.insert(made.lengths.end(), empty, 0);
    made.positions.insert(made.positions.end(), empty, position);
  }
  tables = std::move(made);
  return MstRunListResult::Ok;
}
