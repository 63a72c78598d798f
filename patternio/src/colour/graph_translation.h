#pragma once

// The graph translation table of the grey formats: the level ReadRow delivers
// for each stored 8-bit value, from the raster parameters of the file. The raw
// format builds its table the same way.

#include "orv/export.h"
#include "orv/wintypes.h"

class CKGVParameter;

// Raster type 0: the two-level table of KGV_RASTER_THRESHOLD. Any other type:
// entry i = 255 - (raster graph entry i, low 8 bits) for i < 255, entry 255 = 255.
ORV_EXPORT void BuildGraphTranslationTable(const CKGVParameter& kgv, BYTE (&table)[256]);

// 255 for entries below threshold, 0 from threshold on (a threshold above 256
// makes every entry 255). Nothing for a null table.
ORV_EXPORT void FillTwoLevelGraph(WORD threshold, BYTE* table);
