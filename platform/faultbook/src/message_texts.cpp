#include "message_texts.h"

#include <algorithm>
#include <iterator>

namespace faultbook {
namespace {
// Sorted by code.
constexpr MessageText kTexts[] = {
    {2002, "The operation was stopped by the user.", "Der Vorgang wurde vom Bediener abgebrochen."},
};
}  // namespace

const MessageText* FindMessageText(DWORD code) {
  auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), code,
                             [](const MessageText& m, DWORD c) { return m.code < c; });
  return it != std::end(kTexts) && it->code == code ? it : nullptr;
}

}  // namespace faultbook
