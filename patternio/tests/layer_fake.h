/*
 * Plays the component's side of a layer file so that tests can drive the code above it.
 * FakeFactory installs itself as the class factory for its own lifetime and hands out the one
 * FakeLayer it was given, so objects created through it share the same screens, counts and open
 * state. Screens are numbered from 1 and sit at number minus 1 in the vector; a number outside
 * that range fails or does nothing. A test fills screens, longer and failOpen beforehand and
 * afterwards looks at calls, reads, written and released.
 */
#pragma once

// A layer-file object of the test's own behind the component's test seam:
// screens held in memory, every call counted, every row read kept.

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "compbridge/compbridge.h"
#include "layer_fixture.h"

namespace layerfix {

class FakeLayer final : public ILayerFile {
 public:
  struct Screen {
    std::string name;
    DWORD rows = 0, pixels = 0;
    // One record per parameter set, indexed by the set number, so a set must be 0, 1 or 2.
    std::array<Record, 3> records{InitialRecord(), InitialRecord(), InitialRecord()};
    int set = 1;
    int64_t rowsHeld = -1;  // what the stored bytes can give; -1: every row
  };

  // Cut to a byte, so long rows wrap: screen 1, row 6, x 4999 gives 5067, stored as 203.
  static BYTE Pixel(int screen, DWORD row, DWORD x) { return static_cast<BYTE>(screen * 50 + row * 3 + x); }

  int LayerOpen(const char*, int readOnly) override {
    ++calls["LayerOpen"];
    opened = !failOpen;
    this->readOnly = readOnly;
    current = opened ? 1 : 0;
    return opened ? 1 : 0;
  }
  int LayerClose() override {
    ++calls["LayerClose"];
    opened = false;
    return 1;
  }
  int LayerReadHeader(int screen, BYTE* record, BYTE* overview) override {
    ++calls["LayerReadHeader"];
    if (!Has(screen)) return 0;
    Screen& s = screens[screen - 1];
    std::memcpy(record, s.records[s.set].bytes.data(), kRecordBytes);
    // The first eight bytes come from rows and pixels, low byte first, whatever the record holds
    // there: 300 rows give 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) record[i] = static_cast<BYTE>(s.rows >> (8 * i)), record[4 + i] = static_cast<BYTE>(s.pixels >> (8 * i));
    if (overview) std::memset(overview, screen, compbridge::kOverviewBytes);
    return 1;
  }
  int LayerWriteHeader(int screen, const BYTE* record) override {
    ++calls["LayerWriteHeader"];
    if (!Has(screen) || readOnly) return 0;
    Screen& s = screens[screen - 1];
    std::memcpy(s.records[s.set].bytes.data(), record, kRecordBytes);
    written.push_back({screen, s.set});
    return 1;
  }
  int LayerGetRowLength(int screen, DWORD row, DWORD* length) override {
    ++calls["LayerGetRowLength"];
    if (!Has(screen) || row >= screens[screen - 1].rows) return 0;
    *length = Length(screen, row);
    return 1;
  }
  int LayerReadRow(int screen, DWORD row, BYTE** data, DWORD* length) override {
    ++calls["LayerReadRow"];
    if (!Has(screen) || row >= screens[screen - 1].rows) return 0;
    const DWORD n = Length(screen, row);
    // length is the buffer's size on entry and the row's length on success. A row that does not
    // fit copies nothing and is not entered in reads, though the call is counted.
    if (n > *length) return 0;
    for (DWORD x = 0; x < n; ++x) (*data)[x] = Pixel(screen, row, x);
    *length = n;
    reads.push_back(row);
    return 1;
  }
  int LayerGetScreenCount() override { return static_cast<int>(screens.size()); }
  const char* LayerGetScreenName(int screen) override { return Has(screen) ? screens[screen - 1].name.c_str() : ""; }
  // Only counted: the test owns the object and still inspects it after the release.
  void LayerRelease() override { ++released; }
  void LayerSetParameterSet(int screen, int set) override {
    ++calls["LayerSetParameterSet"];
    if (Has(screen)) screens[screen - 1].set = set;
  }
  int LayerGetCurrentScreen() override { return current; }
  void LayerSelectScreen(int screen) override {
    ++calls["LayerSelectScreen"];
    if (Has(screen)) current = screen;
  }
  int LayerGetRowsHeld(int screen, DWORD* rows) override {
    if (!Has(screen)) return 0;
    const Screen& s = screens[screen - 1];
    *rows = s.rowsHeld < 0 ? s.rows : static_cast<DWORD>(s.rowsHeld);
    return 1;
  }

  // Rows of one length unless a row is made longer.
  DWORD Length(int screen, DWORD row) const {
    auto it = longer.find(row);
    return it != longer.end() ? it->second : screens[screen - 1].pixels;
  }
  bool Has(int screen) const { return screen >= 1 && static_cast<size_t>(screen) <= screens.size(); }

  std::vector<Screen> screens;
  // Keyed by row alone, so an entry applies to that row on every screen.
  std::map<DWORD, DWORD> longer;
  int current = 0;
  bool opened = false, failOpen = false;
  int readOnly = 0;
  int released = 0;
  std::map<std::string, int> calls;
  std::vector<DWORD> reads;
  std::vector<std::pair<int, int>> written;  // screen, set
};

class FakeFactory final : public ITesmoFactory {
 public:
  explicit FakeFactory(FakeLayer* made) : layer(made) { previous = compbridge::SetClassFactoryForTests(this); }
  // Factories nest: each puts back the one it found, so they must be destroyed in the reverse
  // order of their making.
  ~FakeFactory() { compbridge::SetClassFactoryForTests(previous); }
  int CreateLayerFile(ILayerFile** object) override {
    *object = layer;
    return layer ? 1 : 0;
  }
  void Release() override { ++released; }

  FakeLayer* layer;
  ITesmoFactory* previous = nullptr;
  int released = 0;
};

}  // namespace layerfix
