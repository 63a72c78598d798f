#pragma once

// What the operator is told about parameter values: which values keep a file
// from an output and what they may be instead, and what an entry was taken as.

#include <string>

#include "orv/export.h"
#include "orv/wintypes.h"

class CDataTrans;
class CParameter;

// The parameter's name as the data view labels it ("Speed", "File height").
ORV_EXPORT std::string ParameterName(WORD index);

// One line for each parameter of the file that carries an error mark: its
// name, its value and the values the engraver check accepts while the others
// keep theirs, in display units.
ORV_EXPORT std::string InvalidParametersText(CDataTrans& file);

// "Offset Y is not stored in .SEP files: it is lost when the job is saved"
// for a parameter the file's format does not keep (the thickness lives in
// the setup); empty when it does.
ORV_EXPORT std::string KeptText(CDataTrans& file, WORD index);

// "Speed 99 was taken as 50.000 m/s" when the value the parameter last stored
// differs from the one it was given (clamped to its range, or changed by the
// file's reaction); empty otherwise.
ORV_EXPORT std::string TakenAsText(const CParameter& parameter);

// "Startposition 900 was taken as 345.000 mm (allowed 3.000 .. 345.000 mm)"
// for an entry of a field that is no file parameter, when what was taken is
// not the number typed; empty when it is.
ORV_EXPORT std::string EntryTakenAsText(const std::string& name, const std::string& typed, double taken, double lo,
                                        double hi, const std::string& unit);

// "allowed 0.050 .. 50.000 m/s": the range an entry of the parameter is
// clamped into, in display units; empty when the file knows none.
ORV_EXPORT std::string RangeText(CDataTrans& file, const CParameter& parameter);

// "Speed abc is not taken: allowed 0.050 .. 50.000 m/s" for an entry the
// parameter refused.
ORV_EXPORT std::string RefusedText(CDataTrans* file, const CParameter& parameter, const std::string& text);
