#pragma once

#include "burnjob/burnjob.h"

namespace burnjob {

// One output run over all passes and files; 1 for a successful run.
BOOL EngraveAllFiles(const CEngraveSetup* record, DWORD_PTR userData);
// The engine object of the machine group and its two row buffers; 1 on success.
BOOL CreateLyxObjects(DWORD_PTR userData);
// Frees them; always safe.
void ClearLyxObjects();
void SetEngineFactory(int group, EngineFactory factory);

}  // namespace burnjob
