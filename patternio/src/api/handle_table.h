#pragma once

// The handle table: one map per process from 16-bit numbers to file objects,
// and the choice of the file class by the name's extension.

#include "file/file_io.h"
#include "orv/export.h"
#include "patternio/patternio.h"

namespace patternio {

// The file classes a name can select, in the order the extensions are tested.
enum class FileClass { Separation, MultiPart, Layer, Raw, Tagged, Colour, Foreign };
constexpr int kFileClassCount = 7;

ORV_EXPORT FileClass FileClassForName(const char* name);
const char* FileClassName(FileClass fileClass);

// Makes the file object of one class for a name; null when it cannot be made
// (the tagged class also when its set-up fails).
using FileFactory = CFileIO* (*)(const char* name);

// The factory of each class; a class without one is not available yet and
// ORVFILE_GetHandle refuses its names with a clear error.
ORV_EXPORT FileFactory FactoryFor(FileClass fileClass);

// Replaces a class's factory (nullptr restores the built-in one) so that tests
// can stand a class of their own in for a format. Returns the previous override.
ORV_EXPORT FileFactory OverrideFileClassForTests(FileClass fileClass, FileFactory factory);

// The file object behind a handle, null for an unknown handle.
ORV_EXPORT CFileIO* LookupFile(HORV h);

// Stores a new object and gives its number; 0 when every number is in use.
HORV AddFile(CFileIO* file);
// Closes, destroys and forgets; the close's result (1 for an unknown handle).
int RemoveFile(HORV h);

}  // namespace patternio
