#pragma once

// A layer file (".LYR"): one or more screens of 8-bit rows kept by the
// layer-file object of the component library. This side keeps the screen's
// layer record and copies it to and from the parameter set, caches rows for
// an endlessly repeated pattern, builds the graph translation table and
// gives the calibration layer file its identity graph.

#include <array>

#include "compbridge/compbridge.h"
#include "file/file_io.h"
#include "layer/layer_header.h"
#include "layer/layer_row_ring.h"
#include "orv/export.h"

class ORV_EXPORT CLyrFile : public CFileIO {
 public:
  explicit CLyrFile(const char* name);
  ~CLyrFile() override;

  int CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType) override;
  int OpenORV(int readOnly) override;
  int CloseORV() override;
  int TempClose() override;
  int TempOpen() override;
  int ReadHeader(PARAMETERSET set) override;
  int WriteHeader() override;
  int HeaderToKGV(PARAMETERSET set) override;
  int KGVToHeader(PARAMETERSET set) override;
  DWORD GetRowlen(DWORD row) override;
  int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType) override;
  WORD GetSchablonenanzahl() override;
  void SetSchablonenindex(DWORD mask) override;
  DWORD GetSchablonenindex() override;
  const char* GetScreenName(int screen) override;
  Srgb GetPalettenEintrag(WORD index) override;
  int EngravingParameterFehlermarkierung() override;
  // The power factor is read back only when the profile does not reset it.
  bool StoresParameter(int index) override;
  DWORD EnableReadCache(DWORD slots, int option) override;
  void GenerateGraphTranslationTable() override;

  const SLayerHeader& GetHeader() const { return m_header; }
  const CLayerRowRing& GetRing() const { return m_ring; }

  // The component's parameter set for a set of the library.
  static int ComponentSet(PARAMETERSET set);

 private:
  // 0 with the error recorded and a log line.
  int Fail(DWORD code, int line, const char* operation, const char* why);
  // 0 with ERR_IMAGE_LIBRARY when a screen declares more pixels than a
  // picture may hold: the file could not have them, its rows would all fail.
  int CheckDeclaredSizes();
  int CurrentScreen() { return m_pLayer ? m_pLayer->LayerGetCurrentScreen() : 0; }
  BYTE* OverviewData();
  bool ReadComponentRow(DWORD row, BYTE* dst, DWORD room, DWORD& length);
  // The record from the parameter set, as KGVToHeader fills it.
  void FillRecord(SLayerHeader& header) const;
  // Keeps the record as the component gave it and as the header read
  // derived it, to store later only what the caller changed.
  void RememberRecord(const SLayerHeader& asRead);
  // The stored record with the fields whose values were changed since the
  // read taken from the current one.
  SLayerHeader RecordToStore() const;
  // Writes that record for the screen unless it is what the file holds.
  bool StoreRecord(int screen);
  // The profile rule of "DefaultPower".
  void ApplyDefaultPower();
  void ApplyRasterGraph();

  SLayerHeader m_header;
  // The record as the file holds it and as the read derived it.
  SLayerHeader m_stored, m_derived;
  bool m_bStoredKnown = false;
  ILayerFile* m_pLayer = nullptr;
  std::array<Srgb, 256> m_palette{};
  bool m_bHeaderReadNeeded = true;
  bool m_bTableCurrent = false;
  CLayerRowRing m_ring;
};

// The factory the handle table uses for ".LYR" names.
ORV_EXPORT CFileIO* MakeLyrFile(const char* name);
