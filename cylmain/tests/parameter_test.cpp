// Parameter objects: the unit conversions both ways, relative and refused
// input, the text forms, the drop's fractions, the width clamp and the
// objects a file gets.

#include <gtest/gtest.h>

#include <QComboBox>
#include <cmath>

#include "cylmain/job/parameter.h"
#include "job_fixture.h"
#include "rigsetup/rigsetup.h"

namespace {

using jobtest::JobTest;

class ParameterTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    MakePattern("A.GRT");
    ASSERT_EQ(Add("A.GRT"), 0);
    file_ = File(0);
    ASSERT_NE(file_, nullptr);
  }
  CParameter* Object(WORD id) { return file_->GetParameterObject(id); }
  CEngrDataTrans* file_ = nullptr;
};

TEST_F(ParameterTest, ConversionTableOverUnitsAndKinds) {
  struct Case {
    const char* what;
    WORD id;
    bool mm;
    int resolution;
    bool mps;
    double stored;     // file units
    double displayed;  // display units
  } cases[] = {
      {"length mm", 307, true, RESOLUTION_PIXEL_PER_MM, true, 6.0, 6.0},
      {"length inch", 307, false, RESOLUTION_PIXEL_PER_MM, true, 25.4, 1.0},
      {"resolution p/mm", 305, true, RESOLUTION_PIXEL_PER_MM, true, 40.0, 40.0},
      {"resolution dpi", 305, true, RESOLUTION_DPI, true, 40.0, 1016.0},
      {"resolution um", 305, true, RESOLUTION_MICROMETRE, true, 40.0, 25.0},
      {"speed m/s", 309, true, RESOLUTION_PIXEL_PER_MM, true, 3.0, 3.0},
      {"speed cm/s", 309, true, RESOLUTION_PIXEL_PER_MM, false, 3.0, 300.0},
      {"no unit, inch", 330, false, RESOLUTION_DPI, false, 80.0, 80.0},
      {"thickness inch", 332, false, RESOLUTION_PIXEL_PER_MM, true, 2.54, 0.1},
      {"offset Y inch", 333, false, RESOLUTION_PIXEL_PER_MM, true, 50.8, 2.0},
      {"gap inch", 335, false, RESOLUTION_PIXEL_PER_MM, true, -12.7, -0.5},
  };
  for (const Case& c : cases) {
    rigsetup::SetMeasureMM(c.mm);
    rigsetup::SetResolutionUnit(c.resolution);
    rigsetup::SetDrumSpeedMPS(c.mps);
    ASSERT_TRUE(file_->SetParameter(c.id, c.stored)) << c.what;
    const double stored = file_->GetParameterDouble(c.id);
    ASSERT_NEAR(stored, c.stored, 1e-6) << c.what << ": kept by the file";
    EXPECT_NEAR(Object(c.id)->GetValue(), c.displayed, 1e-6) << c.what;
    Object(c.id)->SetValue(c.displayed);
    EXPECT_NEAR(file_->GetParameterDouble(c.id), c.stored, 1e-6) << c.what << ": round trip";
  }
}

TEST_F(ParameterTest, InchModeShowsMillimetresAsInchesAndStoresTypedInches) {
  rigsetup::SetMeasureMM(false);
  file_->SetParameter(307, 25.4);
  std::string text;
  Object(307)->GetText(text);
  EXPECT_EQ(text, "1.000");
  Object(307)->SetFromText("0.2");
  EXPECT_NEAR(file_->GetParameterDouble(307), 5.08, 1e-9);
  // A plain object of an index knows no setup units.
  EXPECT_TRUE(CParameter(file_, KGV_WIDTH).IsMeasureMM());
}

TEST_F(ParameterTest, MicrometresOfZeroShowZeroAndATypedZeroIsRefused) {
  rigsetup::SetResolutionUnit(RESOLUTION_MICROMETRE);
  // The library keeps no 0 resolution; an unset one reads as 0.
  CParameter unset(nullptr, 305);
  EXPECT_EQ(unset.GetValue(), 0.0);
  file_->SetParameter(305, 40.0);
  Object(305)->SetFromText("0");
  EXPECT_NEAR(file_->GetParameterDouble(305), 40.0, 1e-9);
  EXPECT_TRUE(sink_.Shown(ERR_PARAMETER_TEXT));
  Object(305)->SetFromText("20");
  EXPECT_NEAR(file_->GetParameterDouble(305), 50.0, 1e-9);
}

TEST_F(ParameterTest, RelativeInputRepeatsTextAndRefusedText) {
  file_->SetParameter(330, 40.0);
  Object(330)->SetFromText("*2");
  EXPECT_NEAR(file_->GetParameterDouble(330), 80.0, 1e-9);
  Object(330)->SetFromText("/0");
  EXPECT_NEAR(file_->GetParameterDouble(330), 80.0, 1e-9) << "a divisor of 0 keeps the value";
  Object(330)->SetFromText("/4");
  EXPECT_NEAR(file_->GetParameterDouble(330), 20.0, 1e-9);

  for (const char* bad : {"abc", "", "12abc", "*x"}) {
    sink_.codes.clear();
    Object(330)->SetFromText(bad);
    EXPECT_NEAR(file_->GetParameterDouble(330), 20.0, 1e-9) << bad;
    EXPECT_EQ(sink_.codes, std::vector<DWORD>{ERR_PARAMETER_TEXT}) << bad;
  }

  // Repeats are whole numbers shown with a trailing blank.
  ASSERT_TRUE(file_->SetParameter(303, 8.0));
  std::string text;
  Object(303)->GetText(text);
  EXPECT_EQ(text, "8 ");
  Object(12)->SetFromText("a remark, kept as typed");
  file_->GetParameterText(12, text);
  EXPECT_EQ(text, "a remark, kept as typed");
}

TEST_F(ParameterTest, DropSelectsTheFractionOnlyWithinOnePixel) {
  QComboBox box;
  for (const char* entry : {"1/1", "1/2", "1/3", "1/4", "2/3", "3/4"}) box.addItem(entry);
  CParameter* drop = Object(302);
  drop->Attach(&box);
  const double height = file_->GetParameterDouble(301);
  const double pixel = 1.0 / file_->GetParameterDouble(KGV_RES_Y);
  ASSERT_GT(height, 4 * pixel);

  drop->SetFromText("1/2");
  EXPECT_NEAR(file_->GetParameterDouble(302), height / 2, 1e-6);
  EXPECT_EQ(box.currentText(), "1/2");

  box.setCurrentIndex(-1);
  box.setEditable(true);
  drop->SetValue(height / 2 + 2 * pixel);
  std::string number;
  drop->GetText(number);
  EXPECT_EQ(box.currentText().toStdString(), number) << "two pixels off: the number";
}

TEST_F(ParameterTest, WidthIsClampedToTheLongestScreen) {
  HDWSETUP_SetSetupValue(SETUP_MAX_SCREEN_LENGTH_MM, 5.0);
  Object(300)->SetFromText("7");
  EXPECT_LE(file_->GetParameterDouble(300), 5.0 + 1e-9);
}

TEST_F(ParameterTest, ObjectsOfAFileAndWhereTheyLive) {
  struct Case {
    WORD id;
    const char* kind;
  } cases[] = {{300, "CRaportWidth"}, {302, "CAppDrop"}, {301, "CRaportHeight"}, {308, "CEngrMode"},
               {305, "CAppParameter"}, {335, "CAppParameter"}, {KGV_REMARK, "CAppParameter"},
               {KGV_RASTER_WIDTH, "CAppParameter"}, {336, "CAppParameter"}};
  for (const Case& c : cases) {
    CParameter* object = file_->FindParameterObject(c.id);
    ASSERT_NE(object, nullptr) << c.id;
    const std::string kind = typeid(*object).name();
    EXPECT_NE(kind.find(c.kind), std::string::npos) << c.id << " is " << kind;
  }
  for (WORD id : {316, 317, 318}) {
    CParameter* object = file_->FindParameterObject(id);
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(object->GetIndex(), 0) << "kept in the list";
  }
  EXPECT_EQ(file_->FindParameterObject(KGV_LONG_REMARK), nullptr) << "not a layer file";
  EXPECT_EQ(file_->GetParameterObject(317), file_->GetParameterObject(317)) << "found again, not made anew";
  Object(308)->SetFromText("Cylindrical");
  EXPECT_EQ(file_->GetParameterDouble(308), 2.0);
}

TEST_F(ParameterTest, AnObjectGoneEmptiesItsControl) {
  QComboBox box;
  box.setEditable(true);
  box.setEditText("12.000");
  {
    CParameter object(file_, 330);
    object.Attach(&box);
  }
  EXPECT_TRUE(box.currentText().isEmpty());
}

}  // namespace
