/*
 * Gives typed access to the bytes of one layer record, passing numbers through little-endian
 * helpers so that the buffer can go to the component as it stands. Offsets are not checked: the
 * caller keeps offset plus field size within the record.
 */
#include "layer/layer_header.h"

#include <cmath>
#include <cstring>

#include "orv/endian.h"
#include "orv/text.h"

SLayerHeader::SLayerHeader() { compbridge::MakeInitialLayerRecord(m_bytes.data()); }

DWORD SLayerHeader::U32(size_t at) const { return orv::ReadLE32(m_bytes.data() + at); }
WORD SLayerHeader::U16(size_t at) const { return orv::ReadLE16(m_bytes.data() + at); }

double SLayerHeader::F64(size_t at) const {
  const double v = orv::ReadLEDouble(m_bytes.data() + at);
  return std::isfinite(v) ? v : 0.0;
}

void SLayerHeader::SetU32(size_t at, DWORD value) { orv::WriteLE32(m_bytes.data() + at, value); }
void SLayerHeader::SetU16(size_t at, WORD value) { orv::WriteLE16(m_bytes.data() + at, value); }
void SLayerHeader::SetF64(size_t at, double value) { orv::WriteLEDouble(m_bytes.data() + at, value); }

std::string SLayerHeader::Text(size_t at, size_t size) const {
  const char* field = reinterpret_cast<const char*>(m_bytes.data() + at);
  return std::string(field, orv::FieldLength(field, size));
}

void SLayerHeader::SetText(size_t at, size_t size, std::string_view text) {
  char* field = reinterpret_cast<char*>(m_bytes.data() + at);
  // Clearing the whole field first keeps the tail of a longer old text out of the record.
  std::memset(field, 0, size);
  orv::CopyText(field, size, text);
}
