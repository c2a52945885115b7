// Binding, unbinding, rebinding and releasing the library; the module order; the reset.
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "frame/Host.h"
#include "runtime/Text.h"
#include "tests/frame/BoundFrame.h"
#include "tests/support/Assertions.h"
#include "tests/support/BuildPaths.h"

namespace krv::test {
namespace {

using Lifecycle = BoundFrame;

TEST_F(Lifecycle, BindInitialisesEveryModuleInOrder) {
  EXPECT_EQ(Bind(), 1);
  EXPECT_TRUE(frame::Initialised());
  // Bind initialises modules 2, 14 and 34 in that order. It also registers the before-close
  // handler and the literals once each and sets the constants once.
  EXPECT_EQ(ModuleLog(), (std::vector<std::string>{"init 2", "init 14", "init 34"}));
  EXPECT_EQ(&frame::App(), static_cast<host::Application*>(host.app.get()));
  EXPECT_EQ(Stats().before_close_registrations, 1);
  EXPECT_EQ(Stats().literal_registrations, 1);
  EXPECT_EQ(Stats().constants_set, 1);
  // The Controls literal is the text that the registry test finds as a form's controls name.
  EXPECT_EQ(frame::LiteralText(frame::Literal::Controls), "Controls");
}

TEST_F(Lifecycle, ConstantsAreTheWorkbooksOwn) {
  ASSERT_EQ(Bind(), 1);
  const auto& c = frame::Constants();
  // 3.14159265358979 is 3.2e-15 below π: the nearest double to that decimal, not M_PI.
  EXPECT_EQ(c.PI, 3.14159265358979);
  EXPECT_NE(c.PI, M_PI);
  // degree is derived from the workbook's own PI, not from M_PI.
  EXPECT_EQ(c.degree, 3.14159265358979 / 180);
  EXPECT_EQ(c.lead_first_column, 5);
  EXPECT_EQ(c.lead_last_column, 21);
  EXPECT_EQ(c.measurement_first_column, 4);
  EXPECT_EQ(c.measurement_last_column, 21);
  EXPECT_EQ(c.main_nc_zero, 0);
  EXPECT_EQ(c.coord_sheet_tab, "座標情報NCﾌﾟﾛｸﾞﾗﾑ");
}

TEST_F(Lifecycle, FixedStringsLiveFromInitialisationToTermination) {
  // Before binding, the fixed strings are the null string rather than empty text.
  EXPECT_TRUE(krv::IsNullString(frame::LineBreak()));
  ASSERT_EQ(Bind(), 1);
  EXPECT_EQ(frame::LineBreak(), "\r\n");
  EXPECT_EQ(frame::NewLine(), "\r\n");
  EXPECT_EQ(frame::CarriageReturn(), "\r");
  EXPECT_EQ(frame::LineFeed(), "\n");
  EXPECT_EQ(frame::Tab(), "\t");
  EXPECT_EQ(frame::VerticalTab(), "\v");
  EXPECT_EQ(frame::FormFeed(), "\f");
  EXPECT_EQ(frame::Backspace(), "\b");
  ASSERT_EQ(frame::NullChar().size(), 1u);
  EXPECT_EQ(frame::NullChar()[0], '\0');
  // The null string is no string at all, yet equal to "" as text.
  EXPECT_TRUE(krv::IsNullString(frame::NullString()));
  // An empty string_view is not null, which is what tells the two apart.
  EXPECT_FALSE(krv::IsNullString(std::string_view("")));
  EXPECT_EQ(frame::NullString(), "");
  EXPECT_EQ(Unbind(), 0);
  // Unbinding makes the fixed strings null again.
  EXPECT_TRUE(krv::IsNullString(frame::LineBreak()));
}

TEST_F(Lifecycle, UnbindTerminatesAndKeepsTheRuntime) {
  ASSERT_EQ(Bind(), 1);
  ModuleLog().clear();
  EXPECT_EQ(Unbind(), 0);  // the runtime's answer to a null workbook
  // Termination runs the modules in the same order as initialisation.
  EXPECT_EQ(ModuleLog(), (std::vector<std::string>{"term 2", "term 14", "term 34"}));
  EXPECT_FALSE(frame::Initialised());
  ASSERT_NE(frame::Runtime(), nullptr);
  // Each runtime shutdown entry is called once on unbind, and the runtime still stays loaded.
  EXPECT_EQ(Stats().shutdown_a, 1);
  EXPECT_EQ(Stats().shutdown_b, 1);
  // Rebinding initialises again on the runtime still loaded.
  EXPECT_EQ(Bind(), 1);
  EXPECT_EQ(Stats().binds, 1);
}

TEST_F(Lifecycle, SecondBindTerminatesBeforeInitialisingAgain) {
  ASSERT_EQ(Bind(), 1);
  module_14.counter = 7;
  ModuleLog().clear();
  ASSERT_EQ(Bind(), 1);
  EXPECT_EQ(ModuleLog(), (std::vector<std::string>{"term 2", "term 14", "term 34", "init 2",
                                                    "init 14", "init 34"}));
  // The counter set before the second bind reads 0 afterwards, because the
  // terminate-and-initialise pass resets the module.
  EXPECT_EQ(module_14.counter, 0);
  // Each bind registers the before-close handler anew.
  EXPECT_EQ(Stats().before_close_registrations, 2);
}

TEST_F(Lifecycle, TearDownReleasesOnceAndTwiceIsNothing) {
  EXPECT_EQ(::TearDown(), 0);  // before any binding
  ASSERT_EQ(Bind(), 1);
  ModuleLog().clear();
  EXPECT_EQ(::TearDown(), 0);
  EXPECT_EQ(ModuleLog(), (std::vector<std::string>{"term 2", "term 14", "term 34"}));
  // Unlike Unbind, TearDown releases the runtime.
  EXPECT_EQ(frame::Runtime(), nullptr);
  ModuleLog().clear();
  EXPECT_EQ(::TearDown(), 0);
  // A second TearDown runs no terminations.
  EXPECT_TRUE(ModuleLog().empty());
  // App raises 91 once nothing is bound.
  EXPECT_RUNTIME_ERROR(frame::App(), 91);
  // Bound again after a release: the runtime is loaded and bound afresh.
  EXPECT_EQ(Bind(), 1);
  EXPECT_NE(frame::Runtime(), nullptr);
}

TEST_F(Lifecycle, UnbindAfterUnbindAndTearDownAfterUnbindAreSafe) {
  ASSERT_EQ(Bind(), 1);
  EXPECT_EQ(Unbind(), 0);
  EXPECT_EQ(Unbind(), 0);
  EXPECT_EQ(::TearDown(), 0);
}

TEST_F(Lifecycle, RuntimeThatRefusesToBindLeavesTheLibraryUnbound) {
  UseRuntime("libcbinrtl_refuse.so");
  // A runtime that refuses makes Bind answer 0; no runtime is kept and no module is initialised.
  EXPECT_EQ(Bind(), 0);
  EXPECT_EQ(frame::Runtime(), nullptr);
  EXPECT_TRUE(ModuleLog().empty());
  EXPECT_EQ(::TearDown(), 0);
}

TEST_F(Lifecycle, MissingRuntimeLeavesTheLibraryUnbound) {
  UseRuntime("libcbinrtl_absent.so");
  EXPECT_EQ(Bind(), 0);
  EXPECT_EQ(frame::Runtime(), nullptr);
}

TEST_F(Lifecycle, RuntimeAnsweringNonZeroIsPassedOnWithoutInitialising) {
  UseRuntime("libcbinrtl_nonzero.so");
  // The runtime's own answer, 7, is passed on as it is, and no module is initialised.
  EXPECT_EQ(Bind(), 7);
  EXPECT_FALSE(frame::Initialised());
  EXPECT_TRUE(ModuleLog().empty());
  EXPECT_EQ(::TearDown(), 0);
}

TEST_F(Lifecycle, RuntimeWithoutOptionalEntriesStillTerminates) {
  UseRuntime("libcbinrtl_minimal.so");
  ASSERT_EQ(Bind(), 1);
  // This runtime has no shutdown_a entry, yet termination of the modules still runs in full.
  ASSERT_EQ(frame::Runtime()->shutdown_a, nullptr);
  ModuleLog().clear();
  EXPECT_EQ(::TearDown(), 0);
  EXPECT_EQ(ModuleLog(), (std::vector<std::string>{"term 2", "term 14", "term 34"}));
}

TEST_F(Lifecycle, RuntimeIsLoadedOnlyByAbsolutePath) {
  // A relative folder or file is refused, and setting both to empty returns to the default
  // location.
  EXPECT_FALSE(frame::testing::SetRuntimeLocation("lib", "libcbinrtl.so"));
  EXPECT_FALSE(frame::testing::SetRuntimeLocation(
      krv::test::BuildPath("KRV_TEST_LIB_DIR"), "../lib/libcbinrtl.so"));
  frame::testing::SetRuntimeLocation("", "");
  // By default: this program's own folder, whatever the current folder is.
  const std::string path = frame::RuntimePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(path.ends_with("/libcbinrtl.so"));
}

TEST_F(Lifecycle, ResetClearsEveryModuleAndKeepsTheFramesState) {
  ASSERT_EQ(Bind(), 1);
  auto sheet = std::make_shared<FakeSheet>("wsHobGeneration", "ホブ創成図");
  const krv::ObjectRef sheet_ref = sheet;
  SetHostObject(12, &sheet_ref);
  module_2.counter = 3;
  module_2.text = "OBD";
  module_14.value = krv::Value(2.5);
  module_14.object = sheet;
  module_34.dynamic.ReDim(1, 4);
  ModuleLog().clear();

  // The reset goes through every module in order but leaves the frame's own state alone: the
  // constants, stored documents, fixed strings, the application and the initialised flag.
  frame::ResetAllModuleState();

  EXPECT_EQ(ModuleLog(), (std::vector<std::string>{"reset 2", "reset 14", "reset 34"}));
  EXPECT_EQ(module_2.counter, 0);
  EXPECT_TRUE(module_2.text.empty());
  EXPECT_TRUE(module_14.value.IsEmpty());
  EXPECT_EQ(module_14.object, nullptr);
  EXPECT_FALSE(module_34.dynamic.IsAllocated());
  EXPECT_EQ(frame::Constants().PI, 3.14159265358979);
  // The frame still holds the document even though the module's own reference to the same sheet
  // was cleared.
  EXPECT_EQ(frame::Document(12), sheet);
  EXPECT_EQ(frame::LineBreak(), "\r\n");
  EXPECT_EQ(&frame::App(), static_cast<host::Application*>(host.app.get()));
  EXPECT_TRUE(frame::Initialised());
}

// The project's 43 modules, as the order of initialisation, termination and reset lists
// them, typed here independently of frame/Modules.h: the names, and one table line for each,
// in that order, none missing and none twice.
TEST(ModuleOrder, TheProjectsTableHoldsTheFortyThreeInOrder) {
  constexpr std::string_view kExpected[] = {
      "DbConnection", "HobProfileSheet", "GearMath", "NcFileExport", "NcOutputSettings",
      "MainNcProgram", "CoordNcProgram", "RackProfileForm", "ChartZoomForm", "AxisAlignForm",
      "StockAllowanceForm", "NcOutputForm", "EndmillForm", "GenerationDrawing",
      "ToolKindGeometry", "FlankModification", "AngleData", "ToolShape", "HobProfile",
      "GearGeometry", "ProcessConditions", "CrowningArc", "wsAdjustNcOutput",
      "wsHobGeneration", "wsHobRackDesign", "wsLeadModification", "wsMeasurementInput",
      "wsMenu", "wsProfileModification", "wsTrajectoryOfMatingGear", "DiskToolSpec",
      "ToolPositionResult", "ChartWindows", "ErrorReporting", "NavigationModule", "JobList",
      "JobSaveModule", "MachiningTimeModule", "ContourTraceModule", "ToolSpecCheckModule",
      "GearFormulaFunctions", "ProfileCheckModule", "PlaneGeometryModule",
  };
  // The table is checked three ways: its count, its names in order, and ModuleOrder's ordinals
  // running 1 to 43 with none skipped or repeated.
  ASSERT_EQ(std::size(kExpected), static_cast<size_t>(frame::kModuleCount));
  ASSERT_EQ(frame::kModuleNames.size(), std::size(kExpected));
  for (size_t i = 0; i < std::size(kExpected); ++i)
    EXPECT_EQ(frame::kModuleNames[i], kExpected[i]) << "ordinal " << i + 1;
  const auto order = frame::ModuleOrder();
  ASSERT_EQ(order.size(), std::size(kExpected));
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(order[i].ordinal, static_cast<int32_t>(i) + 1) << kExpected[i];
}

}  // namespace
}  // namespace krv::test
