// Which entered parameters a format keeps: each is set, the header written,
// the file read again by a new handle, and what came back decides.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "layer_fixture.h"
#include "multipart_fixture.h"
#include "patternio/parameter_api.h"
#include "patternio/patternio.h"
#include "raw_fixture.h"
#include "tagged_fixture.h"
#include "test_home.h"

namespace {

// Checks what ORVFILE_IsParameterStored says about a file against what a real save shows. The test
// builds small files of several formats; for each, ExpectTheLibraryKnows goes through kProbes,
// asks the library on one open handle and has KeptThroughASave try the same probe on a fresh copy.
// Saves go to the copy alone, so no probe sees the change of another.
struct Probe {
  KGVINDEX index;
  // Used when text is null; a negative number is never stored but means "flip the present state".
  double number;
  const char* text;  // for the remarks
};
constexpr Probe kProbes[] = {
    {KGV_REMARK, 0, "Kept, or not"}, {KGV_ENG_BEGIN, 3.25, nullptr}, {KGV_LONG_REMARK, 0, "A long remark, kept?"},
    {KGV_POWER_FACTOR, 55.0, nullptr}, {KGV_ZOOM, 150.0, nullptr},   {KGV_THICKNESS, 2.5, nullptr},
    {KGV_OFFSET_Y, 12.5, nullptr},     {KGV_ENDLESS, -1, nullptr},  {KGV_END_OFFSET_X, 7.5, nullptr},
};

class StoredParameters : public orvtest::HomeTest {
 protected:
  std::string Path(const std::string& name) const { return home_.File(name); }

  // A failed open is reported but the handle still goes back, since ASSERT needs a void function.
  // The h && keeps a zero handle from being opened.
  HORV Open(const std::string& path) {
    HORV h = ORVFILE_GetHandle(path.c_str());
    EXPECT_NE(h, 0u) << path;
    EXPECT_TRUE(h && ORVFILE_OpenORVEx(h, 0, PARSET_ENGRAVER)) << path;
    return h;
  }

  // Sets one probe, writes the header, reads the file anew: kept or not.
  bool KeptThroughASave(const std::string& path, const Probe& probe) {
    // Keeps the extension, so A.MST is tried as probe.MST. The path must hold a dot: strrchr gives
    // null without one.
    const std::string copy = Path("probe" + std::string(std::strrchr(path.c_str(), '.')));
    // The copy of the probe before may still be there, and copy_file without an overwrite option
    // throws on an existing target.
    std::filesystem::remove(copy);
    for (const char* extension : {"", ".HD1", ".HD2"}) {
      if (*extension) {
        const std::string from = mstfix::Companion(path, extension), to = mstfix::Companion(copy, extension);
        if (std::filesystem::exists(from)) std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
      } else {
        std::filesystem::copy_file(path, copy);
      }
    }
    HORV h = Open(copy);
    const WORD valid = 1;
    double number = probe.number;
    if (probe.text) {
      ORVFILE_SetParameter(h, probe.index, probe.text, valid);
    } else {
      // A switch at 1 is written as 0 and one at 0 as 1; writing the state it already has would
      // look kept even where the format drops it.
      if (number < 0) {  // the other state of a switch
        WORD now = 0;
        ORVFILE_GetParameter(h, probe.index, now);
        number = now ? 0.0 : 1.0;
      }
      ORVFILE_SetParameter(h, probe.index, number, valid);
    }
    ORVFILE_KGVToHeader(h, PARSET_ENGRAVER);
    ORVFILE_WriteHeader(h);
    // The handle goes before the file is opened again, so the value read back can't come from its
    // memory.
    ORVFILE_DeleteHandle(h);
    h = Open(copy);
    bool kept = false;
    if (probe.text) {
      char text[1024] = {};
      ORVFILE_GetParameter(h, probe.index, text);
      kept = std::string(text) == probe.text;
    } else {
      double value = 0;
      ORVFILE_GetParameter(h, probe.index, value);
      // The tolerance lets 3.25 pass with a small rounding loss, while a switch that stayed put is
      // off by 1 and fails.
      kept = std::fabs(value - number) < 1e-4;
    }
    ORVFILE_DeleteHandle(h);
    return kept;
  }

  void ExpectTheLibraryKnows(const std::string& path) {
    SCOPED_TRACE(path);
    HORV h = Open(path);
    for (const Probe& probe : kProbes) {
      const bool said = ORVFILE_IsParameterStored(h, probe.index) == 1;
      // Fails both ways: a parameter called stored but lost, and one kept but denied.
      EXPECT_EQ(said, KeptThroughASave(path, probe)) << "parameter " << probe.index;
    }
    EXPECT_EQ(ORVFILE_IsParameterStored(h, KGV_ENG_SPEED), 0) << "not among the entered ones";
    ORVFILE_DeleteHandle(h);
  }
};

TEST_F(StoredParameters, EveryFormatSaysWhatItKeeps) {
  for (const char* name : {"A.SEP", "A.GRT", "A.C08"}) {
    HORV h = ORVFILE_CreateORVEx(Path(name).c_str(), 40, 80, 0, PUB_GREY8);
    ASSERT_NE(h, 0u) << name;
    ORVFILE_DeleteHandle(h);
    ExpectTheLibraryKnows(Path(name));
  }
  pubfix::PubFile pub;
  pub.rowData.assign(pub.rows, std::string(pub.RowLength(), '\x11'));
  pub.block = pubfix::DistinctBlock();
  pubfix::WriteTo(Path("A.PUB"), pub);
  ExpectTheLibraryKnows(Path("A.PUB"));

  mstfix::MstFiles mst;
  mst.runs = {{3, 2}, {1, 0}};
  mstfix::WriteTo(Path("A.MST"), mst);
  ExpectTheLibraryKnows(Path("A.MST"));

  // The expectation comes from each file's own save, so neither variant needs a list of what it
  // keeps.
  for (bool design : {true, false}) {
    tagfix::TaggedFile tagged;
    tagged.rows = tagfix::RandomPicture(6, 20, 7, 1);
    tagged.withMoreDesign = design;
    const std::string path = Path(design ? "A.D08" : "NODESIGN.G08");
    orvtest::WriteFile(path, tagfix::Build(tagged));
    ExpectTheLibraryKnows(path);
  }

  layerfix::WriteLayer(Path("A.LYR"), {{"cyan", 20, 9, {}, 4, 1}});
  ExpectTheLibraryKnows(Path("A.LYR"));

  EXPECT_EQ(ORVFILE_IsParameterStored(0, KGV_REMARK), 0) << "an unknown handle";
}

}  // namespace
