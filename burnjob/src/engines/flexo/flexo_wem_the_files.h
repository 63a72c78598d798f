#pragma once

// The first flexo engine; everything it changes the flexo engine changes
// again, so it adds only its place in the chain.

#include "engines/exposing/glazo_the_files.h"

class ORV_EXPORT CFlexoWEMTheFiles : public CGlazoTheFiles {
 public:
  CFlexoWEMTheFiles();
  ~CFlexoWEMTheFiles() override;
};
