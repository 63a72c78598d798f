#pragma once

// The form views' mixin: the form's dialog id.

#include <cstdint>

class CFormBase {
 public:
  explicit CFormBase(uint32_t formId) : m_nFormId(formId) {}
  uint32_t FormId() const { return m_nFormId; }

 private:
  uint32_t m_nFormId;
};
