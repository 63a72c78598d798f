#pragma once

// A multi-valve engine whose state the test sets, on the simulated flexo
// machine with one 10 mm file at 30 pixels per mm and the record in place.

#include <memory>
#include <string>
#include <vector>

#include "advance/advance.h"
#include "engine_fixture.h"
#include "engines/multibeam/multibeam_the_files.h"
#include "faultbook/faultbook.h"

namespace enginetest {

class ValveEngine : public CMultibeamTheFiles {
 public:
  using CEngTheFiles::dwEmptyRowAfterRaster;
  using CEngTheFiles::dwEmptyRowSEP;
  using CEngTheFiles::m_adwRow;
  using CEngTheFiles::m_adwRowLen;
  using CEngTheFiles::m_dbEngBegin;
  using CEngTheFiles::m_dbHeadPosMM;
  using CEngTheFiles::m_dbRecoverDistanceMM;
  using CEngTheFiles::m_dbResY;
  using CEngTheFiles::m_dbRowPosition;
  using CEngTheFiles::m_dbRowStep;
  using CEngTheFiles::m_dbSpindleRest;
  using CEngTheFiles::m_dbStartY;
  using CEngTheFiles::m_dwBlocksDone;
  using CEngTheFiles::m_dwBlocksLoaded;
  using CEngTheFiles::m_dwModeFlagB;
  using CEngTheFiles::m_dwPixelX;
  using CEngTheFiles::m_dwPixelY;
  using CEngTheFiles::m_dwPlotHeightPulses;
  using CEngTheFiles::m_dwPulsesPerTurn;
  using CEngTheFiles::m_dwRepeatOffset;
  using CEngTheFiles::m_dwRowCounter;
  using CEngTheFiles::m_dwRowPixels;
  using CEngTheFiles::m_dwRowShift;
  using CEngTheFiles::m_dwRowsDoneAtFileStart;
  using CEngTheFiles::m_wRowPixels;
  using CEngTheFiles::m_dwRowSteps;
  using CEngTheFiles::m_dwRowsToEngrave;
  using CEngTheFiles::m_dwTotalSteps;
  using CEngTheFiles::m_hCurrentFile;
  using CEngTheFiles::m_qwSetPixels;
  using CEngTheFiles::m_wFileType;
  using CEngTheFiles::m_wRepeats;
  using CEngTheFiles::m_wRowsCompressed;
  using CMultibeamTheFiles::ResumeCheck;
  using CMultibeamTheFiles::m_b8BitSingleBeamMode;
  using CMultibeamTheFiles::m_bAdvancePending;
  using CMultibeamTheFiles::m_bMoved;
  using CMultibeamTheFiles::m_bShutterOpen;
  using CMultibeamTheFiles::m_dwActValve;
  using CMultibeamTheFiles::m_dwBitMode;
  using CMultibeamTheFiles::m_dwChannels;
  using CMultibeamTheFiles::m_dwPendingSteps;
  using CMultibeamTheFiles::m_pbBlock;
  using CMultibeamTheFiles::m_pdbValveCorrX;
  using CMultibeamTheFiles::m_pdbValveCorrY;
  using CMultibeamTheFiles::m_pdwBankFilled;
  using CMultibeamTheFiles::m_pdwBankHasData;
  using CMultibeamTheFiles::m_pdwBankSteps;
  using CMultibeamTheFiles::m_ppCBufferBank;
  using CMultibeamTheFiles::m_sLastBlock;
  using CMultibeamTheFiles::RowsBetweenTwoValves;
  using CMultibeamTheFiles::ValveCount;
  using CMultibeamTheFiles::ValveDistanceMeasuredMM;
  using CMultibeamTheFiles::ValveDistanceMM;
  using CMultibeamTheFiles::ValveStartOffset;
  void DropAdvance() {
    delete m_pCAdvance;
    m_pCAdvance = nullptr;
  }
};

// What the engine showed in message boxes.
struct ShownTexts : faultbook::MessageSink {
  int Show(const faultbook::MessageRequest& r) override {
    texts.push_back(r.text);
    return r.defaultAnswer;
  }
  std::vector<std::string> texts;
};

class ValveTest : public EngineTest {
 protected:
  ValveTest();
  ~ValveTest() override;
  // A fresh engine (the setup values as the test left them); the error cleared.
  ValveEngine& MakeEngine();
  // Card calls of the sim whose name starts with the prefix.
  static int Calls(const std::string& prefix);

  HORV file_ = 0;
  std::unique_ptr<ValveEngine> engine_;
  ShownTexts shown_;
};

}  // namespace enginetest
