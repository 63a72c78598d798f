#pragma once

// Copies between a separation header and a file's engraving parameter set, in
// both directions: the separation file's own header, and the separation block
// that a grey colour file may carry. Every value goes through the set's setters
// with valid 1 and no unit conversion; a division by a zero count or
// resolution read from a file gives 0 instead of an infinity.

#include <optional>

#include "orv/export.h"
#include "orv/wintypes.h"
#include "params/kgv_parameter.h"
#include "sep/ssepheader.h"

// The fraction (1/2, 1/4, 3/4, 1/3, 2/3, tried in this order) that a drop of
// drop pixels is of pixels, when one matches within one pixel.
ORV_EXPORT std::optional<double> FindDropFraction(DWORD pixels, DWORD drop);

// a / b, or 0 where a count or a resolution of 0 read from a file, or a value
// that is no number, would give an infinity.
double SafeQuotient(double a, double b);

// The drop in pixels of a repeat of pixels whose drop and height are the set's
// lengths dropIndex and heightIndex, rounded and folded into 0 .. pixels - 1;
// keep (folded) when the lengths give no number.
DWORD DropPixelsFromSet(const CKGVParameter& kgv, DWORD pixels, int dropIndex, int heightIndex, DWORD keep);

// The set that KGVToHeader works with: the one remembered by the last
// HeaderToKGV, except that after a scanner copy the caller's set counts.
ORV_EXPORT PARAMETERSET EffectiveHeaderSet(PARAMETERSET remembered, PARAMETERSET argument);

// 1 when parameters 1 .. 10 are all valid, which writing a header needs.
ORV_EXPORT BOOL IsKGVBasicBlockValid(const CKGVParameter& kgv);

// ---- Separation files ------------------------------------------------------
// The whole copy into the set; path is the file's path. Always 1.
ORV_EXPORT int SepHeaderToKGV(const Ssepheader& header, CKGVParameter& kgv, const KGVFileContext& file,
                              const char* path, PARAMETERSET set);
// The copy back for the effective set, without the overview placement (which
// needs the file). Logs and returns 0 leaving the header untouched when the
// basic block is incomplete. The drop computed for the engraver or plotter
// set is written back to KGV_DROP.
ORV_EXPORT int SepKGVToHeader(Ssepheader& header, CKGVParameter& kgv, PARAMETERSET set);

// ---- The separation block of a grey colour file -----------------------------
// Maps the block after the colour header's own fields. colourPixels and
// colourDrop are the colour header's counts, on which the drop fraction is
// found; blockPresent is the colour header's block flag. Always 1.
ORV_EXPORT int SepBlockToKGV(const Ssepheader& block, CKGVParameter& kgv, const KGVFileContext& file,
                             PARAMETERSET set, DWORD colourPixels, DWORD colourDrop, bool blockPresent);

// Whether the block holds a complete group afterwards: the engraver group from
// the set, the plotter group from the set or kept from the block.
struct SSepBlockGroups {
  bool engraverComplete = false;
  bool plotterComplete = false;
};

// Fills the block from the set for the effective set. The caller has tested
// the basic block, writes the colour header's own drop to KGV_DROP and places
// the block (no complete group: no block).
ORV_EXPORT SSepBlockGroups KGVToSepBlock(Ssepheader& block, const CKGVParameter& kgv, PARAMETERSET set);
