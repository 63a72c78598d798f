/*
 * Builds the engine object that fits the machine group, gives it two row buffers and takes all of
 * it down again. A factory registered for a group goes before the built-in choice. The engine
 * lives in the shared library state, and creation refuses to start while one is there. A creation
 * that fails after the engine was made leaves it in place, so ClearLyxObjects has to follow a
 * failed creation as well as a finished run.
 */
#include <new>

#include "engines/eng_the_files.h"
#include "engines/eng_the_files_qormirl.h"
#include "engines/flexo/flexo_qor_the_files.h"
#include "engines/multibeam/multibeam_the_files.h"
#include "faultbook/faultbook.h"
#include "fastbits/fastbits.h"
#include "lyxio_codes.h"
#include "rigswitch/rigswitch.h"
#include "run/engine_run.h"
#include "run/library_state.h"

namespace burnjob {
namespace {

// Engines registered by tests, by machine group (index 2..6); they take the
// place of the library's own.
EngineFactory s_factories[MASCHINENGRUPPE_FLEXO6 + 1] = {};

// Both engraver groups come here; the machine type, not the group, picks the class.
CEngTheFiles* MakeSingleBeam() {
  if (ORVDEVIC_GetMaschinenType() == MASCHINENTYPE_QORMIRL) return new CEngTheFilesQORMirl_OZVesk;
  return new CEngTheFiles;
}

CEngTheFiles* MakeMultibeam() { return new CMultibeamTheFiles; }
CEngTheFiles* MakeFlexo() { return new CFlexoQORTheFiles; }

EngineFactory LibraryEngine(int group) {
  switch (group) {
    case MASCHINENGRUPPE_ENGRAVER2:
    case MASCHINENGRUPPE_ENGRAVER3: return MakeSingleBeam;
    case MASCHINENGRUPPE_MULTIBEAM: return MakeMultibeam;
    case MASCHINENGRUPPE_FLEXO5:
    case MASCHINENGRUPPE_FLEXO6: return MakeFlexo;
    default: return nullptr;
  }
}

// The table is indexed without a check, so the group must already be in range, as CreateLyxObjects
// ensures. A bad_alloc and a factory that returns null end in the same out-of-memory error.
CEngTheFiles* MakeEngine(int group) {
  EngineFactory make = s_factories[group] ? s_factories[group] : LibraryEngine(group);
  if (!make) {
    ORVERROR_WriteToLOGFile("no engine for machine group %d \n", group);
    RecordError(ERR_WRONG_MACHINE_TYPE, kSrcRun, __LINE__);
    return nullptr;
  }
  CEngTheFiles* engine = nullptr;
  try {
    engine = make();
  } catch (const std::bad_alloc&) {
    engine = nullptr;
  }
  if (!engine) RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
  return engine;
}

CBuffer* MakeRowBuffer() {
  CBuffer* buffer = new (std::nothrow) CBuffer(kRowBufferBytes);
  // A buffer object can exist and still report itself invalid; deleting null does nothing, so both
  // failures share the lines below.
  if (buffer && buffer->IsValid()) return buffer;
  delete buffer;
  RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
  return nullptr;
}

}  // namespace

// Groups outside the range are ignored. A null factory brings the library's own engine back.
void SetEngineFactory(int group, EngineFactory factory) {
  if (group >= MASCHINENGRUPPE_ENGRAVER2 && group <= MASCHINENGRUPPE_FLEXO6) s_factories[group] = factory;
}

BOOL CreateLyxObjects(DWORD_PTR userData) {
  LibraryState& lib = Lib();
  // Old errors are cleared first, because the ORVERROR_IsError test further down would otherwise
  // end this creation for an earlier fault.
  ORVERROR_ClearError();
  if (lib.engine) {
    ORVERROR_WriteToLOGFile("g_pCDoTheFiles already exist \n");
    RecordError(ERR_ENGINE_EXISTS, kSrcRun, __LINE__);
    return FALSE;
  }
  const int group = ORVDEVIC_GetMaschinenGruppe();
  if (group < MASCHINENGRUPPE_PLOTTER || group > MASCHINENGRUPPE_FLEXO6) {
    RecordError(ERR_WRONG_MACHINE_TYPE, kSrcRun, __LINE__);
    return FALSE;
  }
  if (group == MASCHINENGRUPPE_PLOTTER) {
    // No engine class plots.
    RecordError(ERR_OUT_OF_MEMORY, kSrcRun, __LINE__);
    return FALSE;
  }
  lib.engine = MakeEngine(group);
  if (!lib.engine) return FALSE;
  lib.engine->SetCallbackContext(userData);
  if (group == MASCHINENGRUPPE_FLEXO5 || group == MASCHINENGRUPPE_FLEXO6) lib.engine->CheckValveCount();
  if (ORVERROR_IsError()) return FALSE;

  CBuffer* first = MakeRowBuffer();
  if (!first) return FALSE;
  CBuffer* second = MakeRowBuffer();
  if (!second) {
    // The engine does not know the first buffer yet, so ClearLyxObjects could not find it; it has
    // to be freed here.
    delete first;
    return FALSE;
  }
  lib.engine->SetRowBuffers(first, second);
  ResetSpeeds();
  return TRUE;
}

void ClearLyxObjects() {
  LibraryState& lib = Lib();
  ORVERROR_WriteToLOGFile("ClearLyxObjects begin \n");
  if (lib.engine) {
    // The buffers are fetched and detached before they are deleted, so the engine holds no
    // dangling pointers while it is destroyed. The shared pointer is cleared before the engine
    // goes, and a second call finds nothing to free.
    CBuffer* first = lib.engine->GetRowBuffer1();
    CBuffer* second = lib.engine->GetRowBuffer2();
    lib.engine->SetRowBuffers(nullptr, nullptr);
    delete first;
    delete second;
    CEngTheFiles* engine = lib.engine;
    lib.engine = nullptr;
    delete engine;
    ASM_ClearReferenzZoomBuffer();
  }
  ORVERROR_WriteToLOGFile("ClearLyxObjects finished \n");
}

}  // namespace burnjob
