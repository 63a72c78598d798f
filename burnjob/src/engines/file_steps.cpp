// The steps around one file that every engine class shares.

#include "engines/eng_the_files.h"
#include "faultbook/faultbook.h"
#include "lyxio_codes.h"
#include "orv/convert.h"
#include "patternio/parameter_api.h"
#include "rigsetup/rigsetup.h"
#include "rigstatus/rigstatus.h"
#include "rigswitch/rigswitch.h"
#include "run/library_state.h"
#include "screener/screener.h"

using namespace burnjob;

// Sorts the machine group into kind 0 (plotter) or 1 (engraver). For another group *kind stays
// unset, so callers must look at the return value first.
BOOL CEngTheFiles::CheckMaschinenType(WORD* kind) {
  const int32_t group = ORVDEVIC_GetMaschinenGruppe();
  if (group == MASCHINENGRUPPE_PLOTTER) {
    ORVERROR_WriteToLOGFile("CheckMaschinenType: plotter \n");
    *kind = 0;
    return TRUE;
  }
  if (group == MASCHINENGRUPPE_ENGRAVER2 || group == MASCHINENGRUPPE_ENGRAVER3) {
    ORVERROR_WriteToLOGFile("CheckMaschinenType: engraver/exposer \n");
    *kind = 1;
    // The two row switches are read from the setup for engravers alone; a plotter keeps the values
    // they had.
    m_bNoRowMove = orv::ToInt<BOOL>(HDWSETUP_GetSetupValue(SETUP_NO_ROW_MOVE));
    m_bRowStateVariant = orv::ToInt<BOOL>(HDWSETUP_GetSetupValue(SETUP_ROW_STATE_VARIANT));
    return TRUE;
  }
  ORVERROR_WriteToLOGFile("wrong maschinen type for plot/engrave\n");
  RecordError(ERR_WRONG_MACHINE_TYPE, kSrcRun, __LINE__);
  return FALSE;
}

// Can run twice for one failed file, from LoadImage and again from PrepareEngraving, so each step
// must bear repeating. The shutter is closed first, before anything is freed.
BOOL CEngTheFiles::GravurBeenden() {
  ORVERROR_WriteToLOGFile("GravurBeenden(): engrave/plot finished \n");
  ORVDEVIC_SetShutterOpen(0);
  ORVRST_CloseRasterEngine();
  if (m_hCurrentFile != 0) {
    ORVFILE_EnableReadCache(m_hCurrentFile, 0, 1);
    m_CacheInfo.dwCacheSize = 0;
    // The name is fetched while the image is still loaded, for the message and the log.
    char name[1024] = {};
    ORVFILE_GetParameter(m_hCurrentFile, KGV_FILENAME, name);
    HDWGUI_ShowHDWInfo(GetInfoHandle(), INFO_FREE_IMAGE, name);
    ORVERROR_WriteToLOGFile("FreeImage mit %s \n", name);
    ORVFILE_FreeImage(m_hCurrentFile);
    HideInfo();
  }
  return TRUE;
}
