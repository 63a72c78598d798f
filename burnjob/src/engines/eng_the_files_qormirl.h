#pragma once

#include "engines/eng_the_files.h"

// The single-beam engine of the QORMirl machine: its extra sensors and its
// start position behind the machine's own start offset.
class ORV_EXPORT CEngTheFilesQORMirl_OZVesk : public CEngTheFiles {
 public:
  CEngTheFilesQORMirl_OZVesk();
  ~CEngTheFilesQORMirl_OZVesk() override;
  // Cooling water temperature, cooling water flow and modulator voltage.
  BOOL CheckExtraSensors() override;
  BOOL MoveToEngStartXPosition() override;

  // 1 only when every sensor passed; logs each that did not.
  static BOOL SensorsPass(BOOL temperature, BOOL flow, BOOL voltage);
};
