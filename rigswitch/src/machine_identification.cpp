#include "machine_identification.h"

#include <cstring>
#include <optional>

#include "rigcore/rigcore.h"
#include "rigsetup/rigsetup.h"
#include "rigswitch/rigswitch.h"

namespace rigswitch {
namespace {
std::optional<SMASCHINENTYPE> s_override;
}

BOOL CCheckString::CheckDevice(const char* name, SMASCHINENTYPE* type) const {
  SMASCHINENTYPE t{};
  t.wClass = 0;
  t.nGruppe = MASCHINENGRUPPE_NONE;
  t.nType = MASCHINENTYPE_NONE;
  // The whole name: exact and case-sensitive. Compared as a string, so a name
  // shorter than the machine's is never read beyond its end.
  if (name && std::strcmp(name, "QUN7702") == 0) {
    t.wClass = 2;
    t.nGruppe = MASCHINENGRUPPE_FLEXO6;
    t.nType = MASCHINENTYPE_FLEXOQOR;
  }
  *type = t;
  return IsValidMaschinenType(t) ? TRUE : FALSE;
}

BOOL IdentifyMachine(SMASCHINENTYPE* type, bool firstTry) {
  if (s_override) {
    *type = *s_override;
    return TRUE;
  }
  if (RIGCORE_GetMaschinenType(type) == TRUE) return TRUE;
  char name[25] = {};
  HDWSETUP_GetDevice(name, sizeof name);
  name[sizeof name - 1] = '\0';
  if (!firstTry) return FALSE;
  CCheckString checker;
  return checker.CheckDevice(name, type);
}

}  // namespace rigswitch

void ORVDEVIC_OverrideMaschinenTypeForTests(const SMASCHINENTYPE* type) {
  if (type)
    rigswitch::s_override = *type;
  else
    rigswitch::s_override.reset();
}
