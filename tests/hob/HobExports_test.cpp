// HobProfile's exports in the built library, loaded and bound by the host stand-in: a class
// instance of callback 6, every property written and read back, every member called once on
// the example rack, and the error convention (#VALUE! from a member, a quiet Let).
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/Manifest.h"
#include "frame/RegistryNumbers.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempFolder.h"
#include "workbench/Application.h"
#include "workbench/Host.h"
#include "workbench/MessageBoxes.h"
#include "workbench/template/Template.h"

namespace krv::workbench {
namespace {

// The library computes with this truncated PI, so ToolThickness is set to it for HalfPitch to land
// on π within 1e-12; it repeats the value in ExampleRack.h.
constexpr double kWorkbookPI = 3.14159265358979;

// Each test gets its own temporary folder, template application, scripted message boxes, a host
// bound to the built library and one HobProfile instance made through that host.
class HobExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // The responder is installed before the host exists, so every box the library shows during
    // binding or a call is answered from the script.
    app->SetMessageBoxResponder(boxes);
    HostOptions options;
    options.library = krv::test::BuildPath("KRV_TEST_LIBRARY");
    host = std::make_unique<Host>(app, std::move(options));
    // Bind must answer 1; the ASSERT ends SetUp before NewInstance runs on an unbound host.
    ASSERT_EQ(host->Bind(), 1);
    // Every Call and Let passes this instance as the first argument.
    rack = host->NewInstance(frame::kHobProfile);
  }
  void TearDown() override {
    // The instance is dropped first, while the host is still bound, and only then is the host torn
    // down.
    rack.reset();
    // The host can be null when SetUp stopped early.
    if (host) host->TearDown();
  }

  // Builds the argument list with the instance first. A non-Ok status is recorded as a failure,
  // but the result is still returned so the test can go on.
  krv::Value Call(const std::string& name, std::vector<krv::Value> more = {}) {
    std::vector<krv::Value> args{krv::Value(rack)};
    for (krv::Value& v : more) args.push_back(std::move(v));
    krv::Value result;
    EXPECT_EQ(host->Call(name, args, &result), CallStatus::Ok) << name;
    return result;
  }
  // When the result is not a number, the failed expectation names the member and 0 comes back, so
  // callers always get a double.
  double Number(const std::string& name, std::vector<krv::Value> more = {}) {
    const krv::Value v = Call(name, std::move(more));
    EXPECT_TRUE(v.IsNumber()) << name;
    return v.IsNumber() ? krv::ToDouble(v) : 0;
  }
  // A setter gives no result, so a null result pointer is passed; the export name is
  // "HobProfile_Let_" followed by the property.
  void Let(const std::string& property, krv::Value value) {
    std::vector<krv::Value> args{krv::Value(rack), std::move(value)};
    EXPECT_EQ(host->Call("HobProfile_Let_" + property, args, nullptr), CallStatus::Ok) << property;
  }
  // Writes the same rack as ExampleRack.h, but through the exported setters instead of the class.
  void ExampleRack() {
    Let("Module", krv::Value(2.0));
    Let("PressureAngle", krv::Value(20.0));
    Let("ToolAddendum", krv::Value(2.5));
    Let("ToolThickness", krv::Value(kWorkbookPI));
    Let("WholeDepth", krv::Value(4.5));
    Let("TipRadius", krv::Value(0.5));
    Let("TipChamfer", krv::Value(std::string("あり")));
    Let("ChamferHeight", krv::Value(3.9));
    Let("ChamferAngle", krv::Value(35.0));
    Let("Protuberance", krv::Value(std::string("なし")));
  }

  // The fixture's members are set up in declaration order, so the folder must come before app,
  // which reads folder.path.
  test::TempFolder folder;
  std::shared_ptr<Application> app = MakeTemplate(folder.path.string());
  std::shared_ptr<ScriptedMessageBoxes> boxes = std::make_shared<ScriptedMessageBoxes>();
  std::unique_ptr<Host> host;
  krv::ObjectRef rack;
};

// Every listed member must be exported as a class member with a result, Initialize as the factory
// and Terminate as the release.
TEST_F(HobExports, ManifestListsEveryMember) {
  const char* members[] = {
      "PressureAngleRad", "ChamferAngleRad", "ProtuberanceAngleRad", "HalfPitch",
      "DatumAddendum", "TipWidth", "TipFlatWidth", "MaxTipRadius", "RootHalfWidth",
      "TipRadiusHeight", "ProtuberanceRise", "RootDiameter", "FormDiameter",
      "ChamferStartDiameter", "FlankPointAt", "ChamferThicknessAt", "ChamferHeightFor",
      "Undercut", "IsInvalid", "ProfilePoints", "TransverseProfile", "RackPositions",
      "GeneratedProfile"};
  for (const char* m : members) {
    // Find answers null for a name it does not know; the ASSERT stops the test at the first
    // missing export.
    const frame::ManifestEntry* row = host->Lib().Find(std::string("HobProfile_") + m);
    ASSERT_NE(row, nullptr) << m;
    EXPECT_EQ(row->kind, frame::ExportKind::ClassMember) << m;
    EXPECT_TRUE(row->has_result) << m;
  }
  ASSERT_NE(host->Lib().Find("HobProfile_Initialize"), nullptr);
  EXPECT_EQ(host->Lib().Find("HobProfile_Initialize")->kind, frame::ExportKind::Factory);
  ASSERT_NE(host->Lib().Find("HobProfile_Terminate"), nullptr);
  EXPECT_EQ(host->Lib().Find("HobProfile_Terminate")->kind, frame::ExportKind::Release);
}

TEST_F(HobExports, PropertiesStartEmptyAndKeepWhatIsWritten) {
  struct Property {
    const char* name;
    krv::Value value;
  };
  const Property properties[] = {
      {"Module", krv::Value(2.0)},           {"PressureAngle", krv::Value(20.0)},
      {"ToolAddendum", krv::Value(2.5)},     {"ToolThickness", krv::Value(3.0)},
      {"WholeDepth", krv::Value(4.5)},       {"TipRadius", krv::Value(0.5)},
      {"TipChamfer", krv::Value(std::string("あり"))},
      {"ChamferHeight", krv::Value(3.9)},    {"ChamferAngle", krv::Value(35.0)},
      {"Protuberance", krv::Value(std::string("なし"))},
      {"ProtuberanceAmount", krv::Value(0.1)}, {"ProtuberanceAngle", krv::Value(10.0)},
      {"ProtuberanceHeight", krv::Value(1.5)},
  };
  for (const Property& p : properties) {
    SCOPED_TRACE(p.name);
    // The value is read before the Let, so it shows the state of a fresh instance: "" for text and
    // 0 for numbers.
    const krv::Value fresh = Call(std::string("HobProfile_Get_") + p.name);
    if (p.value.IsString()) {
      EXPECT_EQ(krv::ToText(fresh), "");
    } else {
      EXPECT_EQ(krv::ToDouble(fresh), 0);
    }
    Let(p.name, p.value);
    const krv::Value back = Call(std::string("HobProfile_Get_") + p.name);
    if (p.value.IsString()) {
      EXPECT_EQ(krv::ToText(back), p.value.AsString());
    } else {
      EXPECT_EQ(krv::ToDouble(back), p.value.AsDouble());
    }
  }
  // A Let whose value cannot be read ends quietly and leaves the field.
  Let("Module", krv::Value(std::string("abc")));
  // 2 is the value the loop wrote for Module.
  EXPECT_EQ(Number("HobProfile_Get_Module"), 2);
}

TEST_F(HobExports, EveryMemberOnceOnTheExampleRack) {
  ExampleRack();
  // Shared by every member that takes a gear: z 30, β 0, no shift.
  const krv::Value z(30.0), beta(0.0), x(0.0);
  struct Case {
    const char* name;
    std::vector<krv::Value> args;
    double expected, tolerance;
  };
  // Serves both as an expected value and as the angle argument of FlankPointAt.
  const double a = 20 * M_PI / 180;
  // Example: RootDiameter 55 is the pitch diameter 30·2 less twice the datum addendum 2.5, and
  // TipRadiusHeight 0.32899 is 0.5·(1 − sin 20°).
  const Case cases[] = {
      {"PressureAngleRad", {}, a, 1e-12},
      {"ChamferAngleRad", {}, 35 * M_PI / 180, 1e-12},
      {"ProtuberanceAngleRad", {}, 0, 0},
      {"HalfPitch", {}, M_PI, 1e-12},
      {"DatumAddendum", {}, 2.5, 1e-12},
      {"TipWidth", {}, 1.32174, 5e-6},
      {"TipFlatWidth", {}, 0.62153, 5e-6},
      {"MaxTipRadius", {}, 0.94382, 5e-6},
      {"RootHalfWidth", {}, 0.64111, 5e-6},
      {"TipRadiusHeight", {}, 0.32899, 5e-6},
      {"ProtuberanceRise", {}, 0, 0},
      {"RootDiameter", {z, beta, x}, 55, 1e-12},
      {"FormDiameter", {z, beta, x}, 56.92211, 5e-6},
      {"ChamferStartDiameter", {z, beta, x}, 63.03953, 5e-6},
      // On the pitch circle the main flank touches the pitch point: x = −30·sin((π/2)/30).
      {"FlankPointAt",
       {krv::Value(60.0), krv::Value(a), krv::Value(60 * std::cos(a)), krv::Value(60.0),
        krv::Value(55.0), krv::Value(M_PI + 2.8 * std::tan(a))},
       -30 * std::sin(M_PI / 60),
       1e-12},
      {"ChamferThicknessAt", {z, beta, x, krv::Value(64.0)}, 1.18459, 5e-6},
      {"ChamferHeightFor", {z, beta, x, krv::Value(63.03953)}, 3.9, 2e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE adds the member's name to any failure.
    EXPECT_NEAR(Number(std::string("HobProfile_") + c.name, c.args), c.expected, c.tolerance);
  }
  EXPECT_EQ(krv::ToText(Call("HobProfile_Undercut", {z, beta, x})), "なし");
  // Only the tooth count changes: 18 teeth give "あり" where 30 give "なし".
  EXPECT_EQ(krv::ToText(Call("HobProfile_Undercut", {krv::Value(18.0), beta, x})), "あり");
  const krv::Value invalid = Call("HobProfile_IsInvalid");
  EXPECT_TRUE((invalid.kind() == krv::Kind::Boolean) && !invalid.AsBoolean());
  // A valid rack shows no box at all.
  EXPECT_TRUE(boxes->Boxes().empty());

  const krv::Value profile = Call("HobProfile_ProfilePoints", {krv::Value(5.0)});
  ASSERT_TRUE(profile.IsArray());
  EXPECT_EQ(profile.AsArray().LBound(1), 0);
  // ProfilePoints(5) answers rows 0 to 39, that is 40 points.
  EXPECT_EQ(profile.AsArray().UBound(1), 39);
  EXPECT_NEAR(krv::ToDouble(profile.AsArray()(0, 0)), 3.78271, 5e-6);
  const krv::Value transverse =
      Call("HobProfile_TransverseProfile", {krv::Value(5.0), krv::Value(15.0), krv::Value(0.3)});
  ASSERT_TRUE(transverse.IsArray());
  EXPECT_NEAR(krv::ToDouble(transverse.AsArray()(0, 1)), 2 + 0.6, 1e-12);
  const krv::Value positions = Call("HobProfile_RackPositions",
                                    {krv::Value(5.0), z, beta, x, krv::Value(1.0), krv::Value(20.0)});
  ASSERT_TRUE(positions.IsArray());
  // There are 127 blocks of 40 rows with an Empty row between each two: 127·40 + 126 = 5206 rows
  // from 0, so the upper bound is 5205 = 127·41 − 2.
  EXPECT_EQ(positions.AsArray().UBound(1), (2 * 63 + 1) * 41 - 2);  // K = 63, L = 39
  // Row 40 is the first separator, because the first block fills rows 0 to 39.
  EXPECT_TRUE(positions.AsArray()(40, 0).IsEmpty());
  const krv::Value generated = Call("HobProfile_GeneratedProfile",
                                    {krv::Value(5.0), z, beta, x, krv::Value(1.0), krv::Value(20.0)});
  ASSERT_TRUE(generated.IsArray());
  // This list starts at 1, unlike the position and profile lists.
  EXPECT_EQ(generated.AsArray().LBound(1), 1);
  // 32 is 30 + (4.5 − 2.5), the tip radius as the bound test works it out for z 30 with no shift.
  EXPECT_NEAR(krv::ToDouble(generated.AsArray()(1, 2)), 32 * std::cos(M_PI / 30), 1e-9);
}

TEST_F(HobExports, AnErrorInAMemberGivesValueError) {
  ExampleRack();
  // z = 0: PI/z divides by zero.
  const krv::Value v = Call("HobProfile_ChamferThicknessAt",
                            {krv::Value(0.0), krv::Value(0.0), krv::Value(0.0), krv::Value(64.0)});
  ASSERT_TRUE(v.IsError());
  // 2015 is the worksheet's #VALUE! error code.
  EXPECT_EQ(v.AsError(), 2015);
  // The protuberance angle 0 stops the drawing through two boxes, without an error.
  Let("Protuberance", krv::Value(std::string("あり")));
  // One OK for the angle message and one for the stop message; Unanswered 0 then shows that both
  // were used.
  boxes->Queue(1);
  boxes->Queue(1);
  const krv::Value invalid = Call("HobProfile_IsInvalid");
  ASSERT_TRUE((invalid.kind() == krv::Kind::Boolean));
  EXPECT_TRUE(invalid.AsBoolean());
  ASSERT_EQ(boxes->Boxes().size(), 2u);
  EXPECT_EQ(boxes->Unanswered(), 0);
}

}  // namespace
}  // namespace krv::workbench
