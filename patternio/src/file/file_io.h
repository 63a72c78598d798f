#pragma once

// The base of every pattern file class: the file's name and type, the open,
// close and temporary-close logic, the overview buffer, the parameter set, the
// caches, the screens and the graph translation table, and one virtual
// operation per export of the pattern file API. A format class overrides what
// its format needs; everything else keeps the behaviour given here.

#include <memory>
#include <set>
#include <string>

#include "cache/read_cache.h"
#include "cache/write_cache.h"
#include "file/os_file.h"
#include "orv/export.h"
#include "orv/wintypes.h"
#include "params/kgv_parameter.h"
#include "patternio/patternio.h"

class ORV_EXPORT CFileIO : public CFile {
 public:
  static constexpr const char* kNoName = "NONAME.NON";
  static constexpr DWORD kOverviewBytes = 90000;  // 150 x 150 pixels of up to 4 bytes
  // Positions in the API are 32-bit: a larger file cannot be addressed.
  static constexpr uint64_t kMaxFileLength = 0xFFFFFFFFull;

  explicit CFileIO(const char* name = kNoName);
  ~CFileIO() override;

  // ---- The virtual operations, in the order of the API ---------------------
  virtual CFileIO* GetFileIO(DWORD unused);
  virtual int CreateORV(const DWORD& rows, const DWORD& pixels, WORD flags, PUBTYPE pubType);
  virtual int OpenORV(int readOnly);
  virtual int CloseORV();
  virtual int TempClose();
  virtual int TempOpen();
  virtual int LoadImage(int angle, bool a, bool b);
  virtual int FreeImage();
  virtual int ReadHeader(PARAMETERSET set);
  virtual int WriteHeader();
  virtual int ReadRowlenInfo();
  virtual int WriteRowlenInfo();
  virtual int HeaderToKGV(PARAMETERSET set);
  virtual int KGVToHeader(PARAMETERSET set);
  virtual DWORD GetRowlen(DWORD row);
  virtual DWORD GetRowpos(DWORD row);
  virtual int ReadRow(DWORD row, CBuffer& buffer, DWORD& length, ROWTYPE rowType);
  virtual int WriteRow(DWORD row, CBuffer& buffer, DWORD length);
  virtual WORD GetSchablonenanzahl();
  virtual void SetSchablonenindex(DWORD index);
  virtual DWORD GetSchablonenindex();
  virtual const char* GetScreenName(int screen);
  virtual CBuffer* GetOverviewBuffer();
  virtual CBuffer* GetOverviewBufferEx(DWORD* width, DWORD* height);
  virtual int GenerateOverview();
  virtual Srgb GetPalettenEintrag(WORD index);
  virtual void SetPalettenEintrag(WORD index, const Srgb& entry);
  virtual int MaskRow(char* row, DWORD a, DWORD b);
  virtual int EngravingParameterFehlermarkierung();
  virtual DWORD EnableReadCache(DWORD size, int flag);
  virtual DWORD EnableWriteCache(DWORD size, int flag);
  virtual DWORD GetRealPatternLength();
  virtual WORD GetPubFileType();
  virtual void Recalculate2LVGraph(WORD level, BYTE* table);
  virtual void SetGraphValues();
  virtual void GenerateGraphTranslationTable();
  // Whether the file keeps the value of a parameter that the operator enters
  // (the remarks 12 and 92, the engrave begin 22, 93 .. 98) when its header
  // is written and read again; false for every other index. By file type here.
  virtual bool StoresParameter(int index);

  // ---- Non-virtual operations ---------------------------------------------
  void SetFileName(const char* name);
  // The full name upper-cased, in one buffer the library keeps for all
  // objects: valid until the next call for any object. For comparing only.
  const char* GetFileName() const;
  // The name as given, as it is opened.
  const std::string& GetName() const { return m_strName; }
  FILETYPE GetFiletype() const { return m_bKnownType ? m_eFileType : FT_UNKNOWN; }
  WORD GetBitsPerPixel() const { return m_wBitsPerPixel; }
  BOOL IsValid() const { return m_bValid; }
  BOOL IsReadOnly() const { return m_bReadOnly; }
  BOOL IsOpenFlag() const { return m_bOpen; }
  int32_t GetMachineGroup() const { return m_nMachineGroup; }
  void SetMaskSwitch(WORD mask) { m_wMaskSwitch = mask; }

  // The parameter set and what its computations need to know of this file.
  CKGVParameter* GetKGV() { return m_pKGV.get(); }
  const CKGVParameter* GetKGV() const { return m_pKGV.get(); }
  KGVFileContext GetKGVContext() const;

  // The read cache for the cache exports (null when none).
  CReadCache* GetReadCache() { return m_pReadCache.get(); }
  CWriteCache* GetWriteCache() { return m_pWriteCache.get(); }

  // Writes the rows the write cache holds; 1 when nothing is left waiting.
  // A failure is recorded (ERR_FILE_WRITE) and the rows stay waiting.
  int FlushWaitingRows();

  // A pattern the library has just made and whose rows are being written.
  // One that ends with rows the disk did not take is incomplete: its file is
  // removed with its handle, not left to open later as a valid pattern. A
  // write refused for its arguments changes nothing and is no loss.
  void MarkNewPattern() { m_bNewPattern = true; }
  void NoteRowStored(DWORD row) { m_lostRows.erase(row); }
  // Called by a format where a row write reached the disk and failed.
  void NoteRowLost(DWORD row);
  bool IsIncompleteNewPattern() const { return m_bNewPattern && (!m_lostRows.empty() || m_bWaitingRowsFailed); }

  // The parameters as a header read made them. A close with write-back
  // whose parameters still store the same, on a file that took no row and
  // no palette entry, has nothing to write: the file stays byte for byte.
  void KeepParametersAsOpened();
  void NoteEdit() { m_bEdited = true; }
  bool HasEditsSinceOpened() const;

  // 1 when drop - 1 < pixels x fraction < drop + 1.
  static BOOL IsDropFraction(DWORD pixels, LONG drop, double fraction);

 protected:
  // Shared cache steps of the format classes.
  // Replaces the read cache by one for the description (size 0: none). A
  // cache that cannot serve is dropped; returns the size in effect (0 none).
  DWORD MakeReadCache(const SCacheDescription& description);
  void DropReadCache();
  // The EnableWriteCache of the separation, colour and tagged classes.
  DWORD EnableSharedWriteCache(DWORD size);
  // Made by a format's first WriteRow when a write-cache size is set; a cache
  // that is not valid is not kept. Returns the cache or null.
  CWriteCache* MakeWriteCache(DWORD rows, DWORD startPosition, DWORD rowLength);

  // The create step of a format's CreateORV: opens the name read-write, made
  // or emptied. An existing file the read-only rule protects is not replaced
  // (ERR_FILE_LOCKED), nor is anything but a regular file; source names the
  // format in the recorded error.
  int OpenForCreate(const char* source);

  // The base close behind CloseORV (used by the destructor too).
  int CloseBase();

 public:
  // Members, in the order of the file object.
  std::string m_strName;
  std::unique_ptr<CBuffer> m_pOverview;
  int32_t m_nMachineGroup = 0;
  std::unique_ptr<CKGVParameter> m_pKGV;
  BOOL m_bOpen = FALSE;
  BOOL m_bKnownType = FALSE;
  BOOL m_bValid = FALSE;
  BOOL m_bWriteStarted = FALSE;
  BOOL m_bReadOnly = FALSE;
  int32_t m_nWriteCacheMode = 1;
  FILETYPE m_eFileType = FT_UNKNOWN;
  WORD m_wBitsPerPixel = 0;
  WORD m_wTempClosedCounter = 0;
  WORD m_wScreenCount = 2;
  WORD m_wMaskSwitch = 0;
  PARAMETERSET m_eHeaderSet = PARSET_NONE;
  DWORD m_dwKeptPosition = 0;
  DWORD m_dwScreenIndex = 1;
  DWORD m_dwReadCacheSize = 0;
  DWORD m_dwWriteCacheSize = 0;
  std::unique_ptr<CReadCache> m_pReadCache;
  std::unique_ptr<CWriteCache> m_pWriteCache;
  BYTE m_abGraphTable[256] = {};
  // The parameters as the file holds them (ORVFILE_KeepParametersAsRead).
  std::unique_ptr<CKGVParameter> m_pReadKGV;

 private:
  bool m_bNewPattern = false;
  std::set<DWORD> m_lostRows;
  bool m_bWaitingRowsFailed = false;
  std::unique_ptr<CKGVParameter> m_pOpenedKGV;
  bool m_bEdited = false;
};
