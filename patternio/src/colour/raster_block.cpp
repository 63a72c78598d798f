/*
 * Converts the raster block between its 256 stored bytes and the struct's fields, with the raw
 * image kept beside them, and cuts folder parts off names.
 */
#include "colour/raster_block.h"

#include <cstring>

#include "orv/endian.h"
#include "orv/text.h"

void SRasterBlock::Decode(const BYTE* b) {
  std::memcpy(abImage, b, kSize);
  std::memcpy(szMagic, b, sizeof(szMagic));
  nTypeMinusOne = orv::ReadLE16s(b + 12);
  nThreshold = orv::ReadLE16s(b + 14);
  fWidth = orv::ReadLEFloat(b + 16);
  fAngle = orv::ReadLEFloat(b + 20);
  fResX = orv::ReadLEFloat(b + 24);
  fResY = orv::ReadLEFloat(b + 28);
  // 101 words from byte 32 end at 234, where the name starts and fills the block to 256.
  for (int i = 0; i < kGraphPoints; ++i) awGraph[i] = orv::ReadLE16(b + 32 + 2 * i);
  std::memcpy(szName, b + 234, kNameBytes);
}

void SRasterBlock::Encode(BYTE* b) const {
  // The image goes down first and the fields over it, so the unused bytes come out as read; the
  // reverse order would undo changed fields.
  std::memcpy(b, abImage, kSize);
  std::memcpy(b, szMagic, sizeof(szMagic));
  orv::WriteLE16(b + 12, static_cast<uint16_t>(nTypeMinusOne));
  orv::WriteLE16(b + 14, static_cast<uint16_t>(nThreshold));
  orv::WriteLEFloat(b + 16, fWidth);
  orv::WriteLEFloat(b + 20, fAngle);
  orv::WriteLEFloat(b + 24, fResX);
  orv::WriteLEFloat(b + 28, fResY);
  for (int i = 0; i < kGraphPoints; ++i) orv::WriteLE16(b + 32 + 2 * i, awGraph[i]);
  std::memcpy(b + 234, szName, kNameBytes);
}

bool SRasterBlock::HasMagic() const { return std::memcmp(szMagic, kMagic, sizeof(szMagic)) == 0; }

std::string SRasterBlock::Name() const { return std::string(szName, orv::FieldLength(szName, kNameBytes)); }

std::string PlainFileName(const std::string& name) {
  // Both separators count; a name ending in one gives an empty text.
  size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}
