#include "engines/flexo/flexo_wem_the_files.h"

#include "faultbook/faultbook.h"

CFlexoWEMTheFiles::CFlexoWEMTheFiles() { ORVERROR_WriteToLOGFile("Konstruktor CFlexoWEMTheFiles  \n"); }

CFlexoWEMTheFiles::~CFlexoWEMTheFiles() { ORVERROR_WriteToLOGFile("Destruktor CFlexoWEMTheFiles  \n"); }
