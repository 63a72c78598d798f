#pragma once

// The job: the open pattern files in their data manager, the screen settings
// of the whole job, the file the views show and the two graph records of the
// graph editor. It fills the engraving record and writes the headers back.

#include <memory>
#include <string>
#include <vector>

#include "burnjob/engrave_records.h"
#include "cylmain/job/data_manager.h"
#include "cylmain/settings/ini_data.h"
#include "framework/document.h"
#include "orv/export.h"
#include "orv/filename.h"
#include "orv/pickwin_records.h"

class CDataView;

// View update hints of the document.
constexpr int HINT_FILES_CHOSEN = 0;
constexpr int HINT_PICTURE = 340;
constexpr int HINT_PARAMETERS = 677;

// What the document asks of its screen view: the job's file order (the file
// numbers of its list) and the file a run reports.
class IScreenView {
 public:
  virtual ~IScreenView() = default;
  virtual std::vector<WORD> FileOrder() const = 0;
  virtual void SelectEngravedFile(int index) = 0;
};

// What it asks of the picture view.
class IGraphView {
 public:
  virtual ~IGraphView() = default;
  virtual void ToggleFullZoom() = 0;
  virtual bool IsZoom() const = 0;
};

class ORV_EXPORT CEngrDoc : public framework::Document {
 public:
  CEngrDoc();
  ~CEngrDoc() override;

  BOOL OnNewDocument();
  void OnCloseDocument();

  // The chooser: New (FALSE) or Load (TRUE, the job's files preselected).
  void AddPatternFiles(BOOL bPreselect);
  // Index of the new last file, -1 when it was not added, or
  // kFileAlreadyInJob when the job holds it already (that was said, naming it).
  static constexpr int kFileAlreadyInJob = -2;
  int AddFile(const char* name, const char* folder);
  CDataManager* GetDataManager();
  CDataManager* DataManagerIfAny() const { return m_pDataManager.get(); }
  int GetFileCount() const;
  CEngrDataTrans* GetNextDataTrans(int& index, SFILERECORD& record);
  CEngrDataTrans* FindDataTrans(const SFILERECORD& record);
  CEngrDataTrans* GetCurrentDataTrans();
  void SetCurrentFile(const SFILERECORD* record);
  SFILERECORD GetCurrentFile() const { return m_CurrentFile; }
  void CloseAllFiles();
  void SaveAll();
  void MarkDataModified();
  int ReInitAllDataTrans();
  BOOL CheckAllFiles();
  BOOL FillEngraveSetup(CEngraveSetup* setup);
  BOOL IsTestOutput() const;
  BOOL IsGraphAvailable();
  double GetRepeat() const;
  std::string GetRepeatText() const;
  void SetRepeat(double value);
  double GetLength() const;
  std::string GetLengthText() const;
  BOOL SetLength(double value);
  BOOL SetLength(const char* text);
  void SetScreenPos(WORD position);
  void SetScreenPos(const char* text);
  const std::string& GetScreenPosText() const { return m_ScreenPos.GetString(); }
  double GetMaxScreenLength() const;
  double GetParameterSum(WORD id);
  void ShowDataViewThickness(BOOL bHide);
  void EnableDataViewThickness(BOOL bEnable);
  void RefreshDataView();
  void ShowPicturePane();
  void SelectEngravedFile(int index);
  void ShowPatternGraph(BOOL bShow);
  void OnViewDeviceGraph();

  // The views register themselves (nullptr unregisters).
  void SetDataView(CDataView* view) { m_pDataView = view; }
  CDataView* DataView() const { return m_pDataView; }
  void SetScreenView(IScreenView* view) { m_pScreenView = view; }
  void SetGraphView(IGraphView* view) { m_pGraphView = view; }
  IGraphView* GraphView() const { return m_pGraphView; }
  // The live palette of the graph editor, for the picture view.
  void SetPalette(const GRAPHCOLOR* palette);
  const std::vector<GRAPHCOLOR>& Palette() const { return m_Palette; }

  GRAPHPARAMS& PatternGraph() { return m_PatternGraph; }
  GRAPHPARAMS& DeviceGraph() { return m_DeviceGraph; }
  BOOL IsNormalOutput() const { return m_bNormalOutput; }
  const std::string& MultiBeamMode() const { return m_MBMode.GetString(); }
  static int PatternGraphCallback(int action, GRAPHPARAMS* record, const GRAPHCOLOR* palette);
  static int DeviceGraphCallback(int action, GRAPHPARAMS* record, const GRAPHCOLOR* palette);
  // "device.gph" beside the program.
  static std::string DefaultDeviceGraphPath();

 private:
  void RegisterCommands();
  void OnOutputTest();
  void OnOutputMultibeam();
  void AddChosenFiles(const ADDFILESPARAMS& params);
  std::vector<CEngrDataTrans*> FilesInJobOrder();

  CINIData m_Repeat{"SCREEN", "Repeat", uint16_t{640}};
  CINIData m_Length{"SCREEN", "Length", uint16_t{1620}};
  CINIData m_ScreenPos{"SCREEN", "ScreenPos", uint16_t{0}};
  CINIData m_MBMode{"MULTIBEAM", "MBMode", "1"};
  CINIData m_VertZoom{"FLEXO", "VertZoom", "100.0"};
  CINIData m_MatThickness{"FLEXO", "MatThickness", "0.0"};
  CINIData m_TopMargin{"FLEXO", "TopMargin", "0.0"};
  CINIData m_Seconds{"FLEXO", "Seconds", "0"};
  CINIData m_ExposingValid{"FLEXO", "ExposingValid", "0"};
  CINIData m_DeviceGraphEnabled{"SETTINGS", "DeviceGraphEnabled", "0"};
  CINIData m_LacquerScreen{"SETTINGS", "LacquerScreen", "1"};
  SFILERECORD m_CurrentFile{};
  BOOL m_bNormalOutput = 1;
  IGraphView* m_pGraphView = nullptr;
  CDataView* m_pDataView = nullptr;
  IScreenView* m_pScreenView = nullptr;
  std::vector<GRAPHCOLOR> m_Palette;
  std::unique_ptr<CEngrDataManager> m_pDataManager;
  GRAPHPARAMS m_DeviceGraph{};
  GRAPHPARAMS m_PatternGraph{};
};
