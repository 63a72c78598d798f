#pragma once

// The raster graph sources of layer files and their translation table.

#include <string>

#include "orv/wintypes.h"

class CKGVParameter;

// The default graph file: a line per entry, entry i the integer line i
// starts with (a missing line or one without a number gives 0), held within
// 0 .. 255. False when the file does not open.
bool ReadDefaultGraphFile(const std::string& path, WORD (&graph)[256]);

// Raster type 0: two levels at the threshold (at most 255). Any other type:
// entry i = max(255 - graph entry i, floor), the floor 255 - (p x 255
// truncated) for p = power factor / 100 held within 0 .. 1 (not a number: 1).
void BuildLayerTranslationTable(const CKGVParameter& kgv, BYTE (&table)[256]);
