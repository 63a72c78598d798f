/*
 * Fills the 256-entry grey table by inverting the stored raster graph or, for raster type 0, as a
 * hard step at the threshold.
 */
#include "colour/graph_translation.h"

#include <cstring>

#include "params/kgv_parameter.h"

void FillTwoLevelGraph(WORD threshold, BYTE* table) {
  if (!table) return;
  for (int i = 0; i < 256; ++i) table[i] = i < threshold ? 255 : 0;
}

void BuildGraphTranslationTable(const CKGVParameter& kgv, BYTE (&table)[256]) {
  std::memset(table, 0, sizeof(table));
  int type = 0;
  kgv.GetParameter(KGV_RASTER_TYPE, type);
  if (type != 0) {
    // A graph value of 300 keeps its low byte 44 and gives 211.
    for (WORD i = 0; i < 255; ++i) {
      WORD value = 0;
      kgv.GetRastergraph(i, value);
      table[i] = static_cast<BYTE>(255 - (value & 0xFF));
    }
    table[255] = 255;
    return;
  }
  WORD threshold = 0;
  kgv.GetParameter(KGV_RASTER_THRESHOLD, threshold);
  FillTwoLevelGraph(threshold, table);
}
