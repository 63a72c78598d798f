#pragma once

// Exchange routines that bind a form's control to a parameter object of an
// open file, both ways; and formatted numbers for any form.

#include "framework/data_exchange.h"
#include "orv/export.h"
#include "orv/wintypes.h"

class CDataTrans;

// The parameter's text; back through its SetFromText (an empty text takes nothing).
ORV_EXPORT void DDX_Parameter(framework::DataExchange& dx, int controlId, CDataTrans* dataTrans, WORD id);
// The sum over the job's files, shown only.
ORV_EXPORT void DDX_ParameterSum(framework::DataExchange& dx, int controlId, WORD id);
// Shows "Spiral"; stores 2. Throws DataError{4512} when a part is missing.
ORV_EXPORT void DDX_EngraveMode(framework::DataExchange& dx, int controlId, CDataTrans* dataTrans, WORD id);
ORV_EXPORT void DDX_CheckParameter(framework::DataExchange& dx, int controlId, CDataTrans* dataTrans, WORD id);
// The file's screen names (the first, the whole screen, is not offered).
ORV_EXPORT void DDX_ScreenIndex(framework::DataExchange& dx, int controlId, CDataTrans* dataTrans);
// type: 0 byte, 1 signed 16-bit, 2 unsigned 16-bit, 3..6 32-bit, 7 and above double.
ORV_EXPORT void DDX_FormattedNumber(framework::DataExchange& dx, int controlId, double& value, const char* format,
                                    int type = 7);
