#pragma once

// The component behind layer files: a class factory and the layer-file
// object it makes. A layer file is a multi-page 8-bit grey TIFF, one page per
// screen, the screen's name in PageName and its three layer records in a
// private tag. Rows are the page's rows, one byte a pixel.

#include <cstddef>
#include <cstdint>

#include "orv/export.h"
#include "orv/wintypes.h"

namespace compbridge {

constexpr DWORD kLayerRecordBytes = 2032;
// One record per component parameter set (0, 1, 2), in that order.
constexpr DWORD kLayerRecordSets = 3;
constexpr uint16_t kLayerRecordTag = 43982;
// The overview a header read gives: 150 x 150 bytes, row after row.
constexpr DWORD kOverviewSide = 150;
constexpr DWORD kOverviewBytes = kOverviewSide * kOverviewSide;
// More screens than a 32-bit screen mask can name are refused.
constexpr int kMaxScreens = 32;

// The record of a screen whose file carries none.
ORV_EXPORT void MakeInitialLayerRecord(BYTE* record);

}  // namespace compbridge

// Screens are 1-based. Every operation answers nonzero for success where it
// answers a number at all.
class ILayerFile {
 public:
  virtual int LayerOpen(const char* path, int readOnly) = 0;
  virtual int LayerClose() = 0;
  // Fills the record (kLayerRecordBytes) for the screen's parameter set, with
  // its rows and pixels from the page, and the overview (kOverviewBytes).
  virtual int LayerReadHeader(int screen, BYTE* record, BYTE* overview) = 0;
  virtual int LayerWriteHeader(int screen, const BYTE* record) = 0;
  virtual int LayerGetRowLength(int screen, DWORD row, DWORD* length) = 0;
  // *length holds the room at *data on the way in and the row's bytes on the
  // way out; a row longer than the room is not read.
  virtual int LayerReadRow(int screen, DWORD row, BYTE** data, DWORD* length) = 0;
  virtual int LayerGetScreenCount() = 0;
  // "" for a screen without a name or one that does not exist.
  virtual const char* LayerGetScreenName(int screen) = 0;
  // Deletes the object.
  virtual void LayerRelease() = 0;
  // The component parameter set (0, 1, 2) the screen's record reads and writes.
  virtual void LayerSetParameterSet(int screen, int set) = 0;
  virtual int LayerGetCurrentScreen() = 0;
  virtual void LayerSelectScreen(int screen) = 0;
  // The most rows the screen's stored bytes can give, whatever the page
  // declares: a page whose strips are a few bytes holds a few rows at most.
  virtual int LayerGetRowsHeld(int screen, DWORD* rows) = 0;

 protected:
  ~ILayerFile() = default;
};

class ITesmoFactory {
 public:
  // Makes a layer-file object into *object; nonzero on success.
  virtual int CreateLayerFile(ILayerFile** object) = 0;
  virtual void Release() = 0;

 protected:
  ~ITesmoFactory() = default;
};

// Gives the factory; nonzero on success. The caller releases it.
extern "C" ORV_EXPORT int DllGetClassFactory(ITesmoFactory** factory);

namespace compbridge {

// Tests hand out a factory of their own (nullptr: the library's again); its
// Release is the test's business. Answers the one before.
ORV_EXPORT ITesmoFactory* SetClassFactoryForTests(ITesmoFactory* factory);

}  // namespace compbridge
