#pragma once

// The field walk behind every record of a tagged file. A record declares its
// payload once, as a list of fields at payload offsets with the version that
// brought them in; the same list is run by the reader, the writer and the
// sizer. The reader checks every field against the bytes it was given, so a
// short record fails instead of reading past its buffer.

#include <cstring>
#include <vector>

#include "orv/wintypes.h"

namespace tagged {

// Numbers of the record header and payload in the file's byte order.
struct ByteOrder {
  bool big = false;
  WORD Word(const BYTE* p) const { return big ? WORD(p[0] << 8 | p[1]) : WORD(p[1] << 8 | p[0]); }
  DWORD Dword(const BYTE* p) const {
    return big ? DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3]
               : DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
  }
  double Double(const BYTE* p) const {
    BYTE b[8];
    for (int i = 0; i < 8; ++i) b[i] = big ? p[7 - i] : p[i];
    double d;
    std::memcpy(&d, b, 8);
    return d;
  }
  void PutWord(BYTE* p, WORD v) const {
    if (big) { p[0] = BYTE(v >> 8); p[1] = BYTE(v); } else { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }
  }
  void PutDword(BYTE* p, DWORD v) const {
    for (int i = 0; i < 4; ++i) p[big ? 3 - i : i] = BYTE(v >> (8 * i));
  }
  void PutDouble(BYTE* p, double v) const {
    BYTE b[8];
    std::memcpy(b, &v, 8);
    for (int i = 0; i < 8; ++i) p[i] = big ? b[7 - i] : b[i];
  }
};

enum class Pass { Read, Write, Size };

// One walk over a payload. The record's Fields() calls these in field order;
// `since` is the version that brought the field in.
class FieldWalk {
 public:
  FieldWalk(Pass pass, ByteOrder order, WORD version, BYTE* payload, size_t length)
      : m_pass(pass), m_order(order), m_version(version), m_p(payload), m_length(length) {}

  bool Has(WORD since) const { return m_version >= since; }
  bool Ok() const { return m_ok; }
  size_t Extent() const { return m_extent; }
  Pass GetPass() const { return m_pass; }
  // Marks the walk failed (a count that does not fit its record).
  void Fail() { m_ok = false; }

  void Word(size_t at, WORD& v, WORD since = 0) {
    if (BYTE* p = Place(at, 2, since)) m_pass == Pass::Read ? void(v = m_order.Word(p)) : m_order.PutWord(p, v);
  }
  void Dword(size_t at, DWORD& v, WORD since = 0) {
    if (BYTE* p = Place(at, 4, since)) m_pass == Pass::Read ? void(v = m_order.Dword(p)) : m_order.PutDword(p, v);
  }
  void Double(size_t at, double& v, WORD since = 0) {
    if (BYTE* p = Place(at, 8, since)) m_pass == Pass::Read ? void(v = m_order.Double(p)) : m_order.PutDouble(p, v);
  }
  void Text(size_t at, char* text, size_t size, WORD since = 0) {
    if (BYTE* p = Place(at, size, since)) m_pass == Pass::Read ? void(std::memcpy(text, p, size))
                                                               : void(std::memcpy(p, text, size));
  }
  void Words(size_t at, std::vector<WORD>& v, size_t count, WORD since = 0) {
    if (!Has(since)) return;
    if (m_pass != Pass::Read && v.size() < count) m_ok = false;
    if (m_pass == Pass::Read) {
      if (!Fits(at, 2 * count)) return;
      v.assign(count, 0);
    }
    for (size_t i = 0; i < count && m_ok; ++i) Word(at + 2 * i, v[i], since);
  }
  // A field the system does not interpret: carried in the record's kept bytes.
  void Carried(size_t at, size_t size, WORD since = 0) { Place(at, size, since); }

 private:
  bool Fits(size_t at, size_t size) {
    if (m_pass == Pass::Read && (at > m_length || size > m_length - at)) m_ok = false;
    return m_ok;
  }
  BYTE* Place(size_t at, size_t size, WORD since) {
    if (!m_ok || !Has(since) || !Fits(at, size)) return nullptr;
    if (at + size > m_extent) m_extent = at + size;
    if (m_pass == Pass::Size) return nullptr;
    return m_p + at;
  }

  Pass m_pass;
  ByteOrder m_order;
  WORD m_version;
  BYTE* m_p;
  size_t m_length;
  size_t m_extent = 0;
  bool m_ok = true;
};

}  // namespace tagged
