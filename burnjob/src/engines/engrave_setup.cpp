/*
 * Judges a setup record by its circumference alone: a dbUmfang other than 0.0 counts as valid.
 */
#include "burnjob/engrave_records.h"
#include "faultbook/faultbook.h"

BOOL CEngraveSetup::IsValid() const {
  if (dbUmfang != 0.0) {
    ORVERROR_WriteToLOGFile("CEngraveSetup::IsValid()  dbUmfang==0 or FokusTab[0][0]==0 \n");
    return TRUE;
  }
  ORVERROR_WriteToLOGFile("Data in CEngraveSetup not valid \n");
  return FALSE;
}
