// The stock-allowance form in scripted modal sessions: the frame bound in-process to the
// stand-in's template workbook, the form created through the registry (callback 6) from the
// template's definition, and every form event reaching the library through the export the
// host looks up by name (<Form>_<Control>_<Event>), as the workbook's stubs do.
//
// Expected values come from tests/gear/GearReference.h (textbook formulas, true π). The form
// computes with the workbook's PI (1e-15 relative from π). The allowance term of the profile
// shift is t/(mn·sin αt) for the transverse allowance t = tn/cos βb, and since
// sin αt·cos βb = sin αn it is tn/(mn·sin αn) for the normal allowance tn.
#include "gear/StockAllowanceForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame/Export.h"
#include "frame/Modules.h"
#include "frame/Registry.h"
#include "frame/RuntimeLibrary.h"
#include "gear/GearGeometry.h"
#include "host/Callbacks.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "runtime/Convert.h"
#include "runtime/Format.h"
#include "tests/gear/GearReference.h"
#include "tests/support/BoundWorkbook.h"
#include "tests/support/FakeHost.h"
#include "workbench/Application.h"
#include "workbench/Forms.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/template/HobSheet.h"
#include "workbench/template/Template.h"

extern "C" {
int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback);
const krv::frame::ManifestEntry* KrvManifest(int32_t* count);
}

namespace krv::gear {
namespace {

namespace ref = krv::test::gear_ref;
using workbench::Form;

constexpr const char* kFormName = "StockAllowanceForm";
const std::string kKindMessage = "歯厚入力選択が正しく有りません。\r\n処理を中止します。";

/// The host's object of a class instance: ending it raises the class's release export.
struct ClassObject : krv::Object {};

/// The sample gear of the template: z 30, mn 2, αn 20°, β 15°, finished xn = 0.2.
ref::Gear SampleGear(double xn = 0.2) { return {30, 2, 20, 15, xn}; }

/// The profile-shift term of a normal allowance tn: tn/(mn·sin αn).
double ShiftOfNormalAllowance(double tn, double mn, double an_deg) {
  return tn / (mn * std::sin(ref::Rad(an_deg)));
}

class StockAllowanceSession : public test::BoundWorkbook {
 protected:
  void SetUp() override {
    BoundWorkbook::SetUp();
    if (HasFatalFailure()) return;
    // Every box here is an OK box: answered OK unless a test queues another answer.
    msgbox->default_answer = host::vbOK;
    hob = book->WorksheetByCodeName("wsHobGeneration");
    ASSERT_NE(hob, nullptr);
    forms = workbench::Forms::Create({workbench::layout::StockAllowanceFormDefinition()});
    forms->SetHandlers(Glue());
    Register(host::kCallbackNewInstance, [this](std::span<krv::Value> a) { return New(a); });
    const krv::ObjectRef unload = forms->UnloadCallback();
    SetHostCallback(host::kCallbackUnloadForm, &unload);
  }

  void Register(int32_t n, std::function<krv::Value(std::span<krv::Value>)> fn) {
    const krv::ObjectRef callback = std::make_shared<test::FakeCallback>(std::move(fn));
    ASSERT_EQ(SetHostCallback(n, &callback), n);
  }

  /// Calls the export of that name with `object` as its one argument, when the library has
  /// one (an event without a handler has none).
  void Raise(const std::string& name, const krv::ObjectRef& object) {
    int32_t count = 0;
    const frame::ManifestEntry* rows = KrvManifest(&count);
    for (int32_t i = 0; i < count; ++i) {
      if (name != rows[i].name) continue;
      raised.push_back(name);
      krv::Value args[] = {krv::Value(object)};
      krv::Value result;
      ASSERT_EQ(rows[i].fn(args, 1, &result), frame::kOk) << name;
      return;
    }
  }

  workbench::FormHandlers Glue() {
    workbench::FormHandlers h;
    h.initialize = [this](const host::FormRef& f) { Raise(f->Name() + "_Initialize", f); };
    h.terminate = [this](const host::FormRef& f) { Raise(f->Name() + "_Terminate", f); };
    h.control = [this](const host::FormRef& f, const std::string& control,
                       workbench::FormEvent e) {
      Raise(f->Name() + "_" + control + "_" + std::string(workbench::EventName(e)), f);
    };
    return h;
  }

  /// Callback 6: the form from its definition, or a GearGeometry object.
  krv::Value New(std::span<krv::Value> args) {
    const int32_t n = krv::CLng(args[0]);
    ++created[n];
    if (n == frame::kStockAllowanceForm) return krv::Value(forms->New(n));
    if (n != frame::kGearGeometry) throw krv::RuntimeError(429);
    krv::ObjectRef object(new ClassObject, [this](ClassObject* p) {
      Raise("GearGeometry_Terminate", krv::ObjectRef(krv::ObjectRef(), p));
      delete p;
    });
    Raise("GearGeometry_Initialize", object);
    return krv::Value(object);
  }

  void SetCell(const char* address, const krv::Value& v) { hob->Range(address)->SetValue(v); }
  krv::Value Cell(const char* address) { return hob->Range(address)->GetValue(); }

  /// The hob sheet's gear: z, mn, αn, β, kind, finished value, auxiliary value.
  void EnterGear(const ref::Gear& g, const char* kind, double finished, double aux) {
    SetCell("C5", g.z);
    SetCell("C6", g.mn);
    SetCell("C7", g.an_deg);
    SetCell("C8", g.b_deg);
    SetCell("C9", kind);
    SetCell("C11", finished);
    SetCell("C12", aux);
  }

  /// Shows the default instance modally and plays `script` as the user; the script ends by
  /// closing the form.
  void Session(const std::function<void(Form&)>& script) {
    forms->QueueModal(kFormName, [&](Form& f) {
      script(f);
      f.UserClose();
    });
    const krv::ObjectRef form = frame::DefaultInstance(frame::kStockAllowanceForm);
    std::dynamic_pointer_cast<host::Form>(form)->Show(host::vbModal);
  }

  static std::string Caption(Form& f, const char* label) { return f.Control(label).Caption(); }
  static std::string Text(Form& f, const char* box) { return f.Control(box).Text(); }

  host::WorksheetRef hob;
  std::shared_ptr<workbench::Forms> forms;
  std::map<int32_t, int> created;
  std::vector<std::string> raised;
};

// ---- Initialisation ------------------------------------------------------------------------

struct CaptionCase {
  const char* kind;
  const char* at_cutting;
  const char* finished;
};
// Byte for byte: ASCII parentheses, one blank after 歯切時 and three after 完成, then the
// full-width colon and one blank. Kinds without captions keep the designed ones.
constexpr CaptionCase kCaptions[] = {
    {"歯直転位係数", "歯直転位係数(歯切時) ： ", "歯直転位係数(完成)   ： "},
    {"軸直転位係数", "軸直転位係数(歯切時) ： ", "軸直転位係数(完成)   ： "},
    {"OBD", "OBD(歯切時) ： ", "OBD(完成)   ： "},
    {"ﾏﾀｷﾞ歯厚", "ﾏﾀｷﾞ歯厚(歯切時) ： ", "ﾏﾀｷﾞ歯厚(完成)   ： "},
    {"ﾋﾟｯﾁ円上円弧歯厚", "歯厚(歯切時) ： ", "歯厚(完成)   ： "},
};

TEST_F(StockAllowanceSession, InitialisationLabelsTheLinesByTheKind) {
  for (const CaptionCase& c : kCaptions) {
    SCOPED_TRACE(c.kind);
    SetCell("C9", c.kind);
    SetCell("C11", 3.14159);
    Session([&](Form& f) {
      EXPECT_EQ(Caption(f, "Label2"), c.at_cutting);
      EXPECT_EQ(Caption(f, "Label3"), c.finished);
      EXPECT_EQ(Caption(f, "Label6"), "3.1416");  // the finished value, 4 decimals
      EXPECT_EQ(Caption(f, "Label7"), "");
      EXPECT_EQ(Caption(f, "Label8"), "");
      EXPECT_EQ(f.Control("OptionButton1").GroupName(), "GroupA");
      EXPECT_EQ(f.Control("OptionButton2").GroupName(), "GroupA");
    });
  }
  EXPECT_TRUE(msgbox->boxes.empty());
}

// ---- Typed allowance -----------------------------------------------------------------------

TEST_F(StockAllowanceSession, SpurGearAllowanceGivesTheCoefficientAtCutting) {
  // βb = 0: both allowances are 0.1; x = 0.2 + 0.1/(2·sin 20°) = 0.2 + 0.1/0.6840403
  // = 0.3461902, shown as 0.3462 and written at full precision.
  EnterGear({20, 2, 20, 0, 0.2}, "歯直転位係数", 0.2, 0);
  SetCell("C10", 0.25);
  const double expected = 0.2 + ShiftOfNormalAllowance(0.1, 2, 20);
  Session([&](Form& f) {
    f.Control("TextBox1").UserType("0.1");
    EXPECT_EQ(Text(f, "TextBox2"), "0.3462");
    EXPECT_EQ(Caption(f, "Label7"), "0.1000");
    EXPECT_EQ(Caption(f, "Label8"), "0.1000");
    f.Control("CommandButton1").UserClick();
    EXPECT_TRUE(f.Visible());  // the form stays open after writing
  });
  ASSERT_TRUE(Cell("C10").IsNumber());
  EXPECT_NEAR(Cell("C10").AsDouble(), expected, 1e-12);
  EXPECT_NEAR(expected, 0.3461902, 5e-8);
  EXPECT_TRUE(msgbox->boxes.empty());
}

TEST_F(StockAllowanceSession, OwnWriteOfTheValueAtCuttingKeepsTheTypedAllowance) {
  // 0.12344 typed: x = 0.2 + 0.12344/0.6840403 = 0.3804572, shown "0.3805". Recomputing the
  // allowance from that text would give (0.3805 − 0.2)·0.6840403 = 0.1234693, "0.1235";
  // the labels must keep the allowance typed, "0.1234".
  EnterGear({20, 2, 20, 0, 0.2}, "歯直転位係数", 0.2, 0);
  Session([&](Form& f) {
    f.Control("TextBox1").UserType("0.12344");
    EXPECT_EQ(Text(f, "TextBox2"), "0.3805");
    EXPECT_EQ(Caption(f, "Label7"), "0.1234");
    EXPECT_EQ(Caption(f, "Label8"), "0.1234");
  });
  // The package did raise TextBox2's Change: the form itself let it pass.
  EXPECT_EQ(std::count(raised.begin(), raised.end(), "StockAllowanceForm_TextBox2_Change"), 1);
}

TEST_F(StockAllowanceSession, OptionButtonsChooseTheDirectionOfTheTypedAllowance) {
  // Sample gear, β = 15°: sin βb = sin 15°·cos 20° = 0.2432103, cos βb = 0.9699736.
  EnterGear(SampleGear(), "歯直転位係数", 0.2, 0);
  const double cos_bb = std::cos(SampleGear().bb());
  const double term = ShiftOfNormalAllowance(1, 2, 20);  // Δx per mm normal to the flank
  struct Step {
    const char* option;
    const char* typed;
    double normal, transverse;
  };
  const Step steps[] = {
      {"OptionButton1", "0.1", 0.1, 0.1 / cos_bb},   // 0.1000, 0.1030956
      {"OptionButton2", "0.10", 0.1 * cos_bb, 0.1},  // 0.0969974, 0.1000
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.option);
    SetCell("C10", 0);
    Session([&](Form& f) {
      f.Control(s.option).UserClick();
      f.Control("TextBox1").UserType(s.typed);
      EXPECT_EQ(Caption(f, "Label7"), krv::Format(s.normal, "0.0000"));
      EXPECT_EQ(Caption(f, "Label8"), krv::Format(s.transverse, "0.0000"));
      EXPECT_EQ(Text(f, "TextBox2"), krv::Format(0.2 + s.normal * term, "0.0000"));
      f.Control("CommandButton1").UserClick();
    });
    EXPECT_NEAR(Cell("C10").AsDouble(), 0.2 + s.normal * term, 1e-12);
  }
  EXPECT_EQ(krv::Format(0.1 / cos_bb, "0.0000"), "0.1031");
  EXPECT_EQ(krv::Format(0.1 * cos_bb, "0.0000"), "0.0970");
}

// ---- Confirm: each kind --------------------------------------------------------------------

struct KindCase {
  const char* kind;
  double finished;  // C11
  double aux;       // C12
  std::optional<double> at_cutting;  // C10 after confirming; nullopt: nothing written
  const char* why;
};

std::vector<KindCase> KindCases() {
  // 0.05 mm typed normal to the flank: x = 0.2 + 0.05/(2·sin 20°) = 0.2730951.
  const ref::Gear finished = SampleGear(0.2);
  const ref::Gear cutting = SampleGear(0.2 + ShiftOfNormalAllowance(0.05, 2, 20));
  const double cos_b = std::cos(ref::Rad(15));
  return {
      {"歯直転位係数", 0.2, 0, cutting.xn, "the coefficient itself"},
      {"軸直転位係数", 0.2 * cos_b, 0, cutting.xn * cos_b, "xt = xn·cos β"},
      {"OBD", finished.over_ball(3.5), 3.5, cutting.over_ball(3.5), "over balls of 3.5"},
      {"ﾏﾀｷﾞ歯厚", finished.span(4), 4, cutting.span(4), "span over 4 teeth"},
      {"ﾋﾟｯﾁ円上円弧歯厚", 3.3, 0, std::nullopt, "known to the gear, no value at cutting"},
      {"基礎円上隙間角", 3.0, 0, std::nullopt, "known to the gear, no value at cutting"},
      {"歯厚", 0.2, 0, std::nullopt, "unknown to the gear"},
  };
}

TEST_F(StockAllowanceSession, ConfirmWritesTheValueAtCuttingOnlyForTheFourKinds) {
  for (const KindCase& c : KindCases()) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.why);
    EnterGear(SampleGear(), c.kind, c.finished, c.aux);
    SetCell("C10", 12.3456);
    msgbox->boxes.clear();
    Session([&](Form& f) {
      f.Control("TextBox1").UserType("0.05");
      f.Control("CommandButton1").UserClick();
    });
    if (c.at_cutting) {
      ASSERT_TRUE(Cell("C10").IsNumber());
      // The over-ball conversions solve inv φ by Newton's method to 1e-11 in the involute.
      EXPECT_NEAR(Cell("C10").AsDouble(), *c.at_cutting, 1e-8);
      EXPECT_TRUE(msgbox->boxes.empty());
    } else {
      EXPECT_EQ(Cell("C10").AsDouble(), 12.3456);
      ASSERT_FALSE(msgbox->boxes.empty());
      const test::Box& box = msgbox->boxes.back();
      EXPECT_EQ(box.prompt, kKindMessage);
      EXPECT_EQ(box.style, 0);
      EXPECT_FALSE(box.title.has_value());
    }
  }
}

TEST_F(StockAllowanceSession, UnknownKindIsReportedOncePerConversion) {
  EnterGear(SampleGear(), "歯厚", 0.2, 0);
  Session([&](Form& f) {
    f.Control("TextBox1").UserType("0.05");  // the conversion stops at the kind
    EXPECT_EQ(Text(f, "TextBox2"), "");
    EXPECT_EQ(Caption(f, "Label7"), "");
    f.Control("CommandButton1").UserClick();  // refused before converting
  });
  ASSERT_EQ(msgbox->boxes.size(), 2u);
  for (const test::Box& box : msgbox->boxes) EXPECT_EQ(box.prompt, kKindMessage);
}

// ---- The value at cutting typed -------------------------------------------------------------

TEST_F(StockAllowanceSession, ValueAtCuttingGivesTheAllowanceBack) {
  // Over balls of 3.5: the distance that 0.05 mm normal allowance gives (68.01887, typed to
  // 15 digits) gives back 0.05 normal and 0.05/cos βb = 0.0515478 transverse.
  const ref::Gear finished = SampleGear(0.2);
  const ref::Gear cutting = SampleGear(0.2 + ShiftOfNormalAllowance(0.05, 2, 20));
  EnterGear(finished, "OBD", finished.over_ball(3.5), 3.5);
  const std::string typed = krv::DoubleToText(cutting.over_ball(3.5));
  Session([&](Form& f) {
    f.Control("TextBox2").UserType(typed);
    EXPECT_EQ(Caption(f, "Label7"), "0.0500");
    EXPECT_EQ(Caption(f, "Label8"), "0.0515");
    EXPECT_EQ(Text(f, "TextBox1"), "");  // not touched
    f.Control("TextBox2").UserType("x");
    EXPECT_EQ(Caption(f, "Label7"), "");
    EXPECT_EQ(Caption(f, "Label8"), "");
  });
}

TEST_F(StockAllowanceSession, ValueAtCuttingOfTheTransverseCoefficient) {
  // x_t = 0.25 at cutting, finished xn = 0.2: x = 0.25/cos 15° = 0.2588190, Δx = 0.0588190;
  // αt = atan(tan 20°/cos 15°) = 20.64690°, so the transverse allowance is
  // 2·0.0588190·sin αt = 0.0414801 and the normal one 0.0414801·cos βb = 0.0402346.
  EnterGear(SampleGear(), "軸直転位係数", 0.2 * std::cos(ref::Rad(15)), 0);
  const double dx = 0.25 / std::cos(ref::Rad(15)) - 0.2;
  const double transverse = 2 * dx * std::sin(SampleGear().at());
  Session([&](Form& f) {
    f.Control("TextBox2").UserType("0.25");
    EXPECT_EQ(Caption(f, "Label8"), krv::Format(transverse, "0.0000"));
    EXPECT_EQ(Caption(f, "Label7"),
              krv::Format(transverse * std::cos(SampleGear().bb()), "0.0000"));
  });
  EXPECT_EQ(krv::Format(transverse, "0.0000"), "0.0415");
}

// ---- Input that is not a number ------------------------------------------------------------

TEST_F(StockAllowanceSession, ConfirmWithoutAllowanceAsksForItAndWritesNothing) {
  EnterGear(SampleGear(), "歯直転位係数", 0.2, 0);
  SetCell("C10", 0.25);
  Session([&](Form& f) {
    f.Control("CommandButton1").UserClick();
    EXPECT_TRUE(f.Visible());
    f.Control("TextBox1").UserType("0.1");
    f.Control("TextBox1").UserType("abc");  // not a number: the dependent fields empty
    EXPECT_EQ(Text(f, "TextBox2"), "");
    EXPECT_EQ(Caption(f, "Label7"), "");
    EXPECT_EQ(Caption(f, "Label8"), "");
    f.Control("CommandButton1").UserClick();
  });
  EXPECT_EQ(Cell("C10").AsDouble(), 0.25);
  ASSERT_EQ(msgbox->boxes.size(), 2u);
  for (const test::Box& box : msgbox->boxes) {
    EXPECT_EQ(box.prompt, "取り代の値を入力してください");
    EXPECT_EQ(box.style, 0);
    EXPECT_FALSE(box.title.has_value());
  }
}

TEST_F(StockAllowanceSession, TextInAGearCellEndsTheInitialisationQuietly) {
  SetCell("C6", "2mm");  // read as a number: 13, ended by the export without a message
  Session([&](Form& f) { EXPECT_EQ(Caption(f, "Label6"), ""); });
  EXPECT_TRUE(msgbox->boxes.empty());
}

// ---- Lifecycle -----------------------------------------------------------------------------

TEST_F(StockAllowanceSession, ClosingReleasesTheFormAndTheNextOpeningReadsTheSheetAgain) {
  EnterGear(SampleGear(), "歯直転位係数", 0.2, 0);
  Session([&](Form& f) { EXPECT_EQ(Caption(f, "Label6"), "0.2000"); });
  EXPECT_EQ(frame::CurrentDefaultInstance(frame::kStockAllowanceForm), nullptr);
  SetCell("C11", 0.35);
  Session([&](Form& f) { EXPECT_EQ(Caption(f, "Label6"), "0.3500"); });
  EXPECT_EQ(created[frame::kStockAllowanceForm], 2);
  EXPECT_EQ(created[frame::kGearGeometry], 2);  // one gear per opening
}

TEST_F(StockAllowanceSession, ExportsCarryTheFormsEventNames) {
  int32_t count = 0;
  const frame::ManifestEntry* rows = KrvManifest(&count);
  std::map<std::string, const frame::ManifestEntry*> by_name;
  for (int32_t i = 0; i < count; ++i) by_name[rows[i].name] = &rows[i];
  const std::pair<const char*, frame::ExportKind> expected[] = {
      {"StockAllowanceForm_Initialize", frame::ExportKind::FormInit},
      {"StockAllowanceForm_TextBox1_Change", frame::ExportKind::DocumentEvent},
      {"StockAllowanceForm_TextBox2_Change", frame::ExportKind::DocumentEvent},
      {"StockAllowanceForm_CommandButton1_Click", frame::ExportKind::DocumentEvent},
      {"StockAllowanceForm_Terminate", frame::ExportKind::DocumentEvent},
      {"StockAllowanceForm_ConvertAllowance", frame::ExportKind::Command},
  };
  for (const auto& [name, kind] : expected) {
    ASSERT_TRUE(by_name.count(name)) << name;
    EXPECT_EQ(by_name[name]->kind, kind) << name;
  }
  EXPECT_STREQ(by_name["StockAllowanceForm_ConvertAllowance"]->arg_kinds, "Od");
}

// ---- The template ----------------------------------------------------------------------------

TEST_F(StockAllowanceSession, TemplateHoldsTheSampleGearInUnlockedCells) {
  EXPECT_TRUE(hob->ProtectContents());
  const char* labels[][2] = {{"B5", "歯数"},          {"B6", "歯直角モジュール"},
                             {"B7", "歯直角圧力角"},  {"B8", "ねじれ角"},
                             {"B9", "歯厚入力選択"},  {"B10", "OBD（歯切時）"},
                             {"B11", "OBD（完成）"},  {"B12", "ﾎﾞｰﾙ径"}};
  for (const auto& [address, text] : labels) EXPECT_EQ(krv::ToText(Cell(address)), text);
  for (const char* address : {"C5", "C6", "C7", "C8", "C9", "C10", "C11", "C12"})
    EXPECT_FALSE(hob->Range(address)->Locked()) << address;
  EXPECT_EQ(Cell("C5").AsDouble(), 30);
  EXPECT_EQ(Cell("C6").AsDouble(), 2);
  EXPECT_EQ(Cell("C7").AsDouble(), 20);
  EXPECT_EQ(Cell("C8").AsDouble(), 15);
  EXPECT_EQ(Cell("C9").AsString(), "OBD");
  EXPECT_EQ(Cell("C12").AsDouble(), 3.5);
  // Finished xn = 0.2 and 0.05 mm left on each flank, to the 4 decimals entered.
  const ref::Gear finished = SampleGear(0.2);
  const ref::Gear cutting = SampleGear(0.2 + ShiftOfNormalAllowance(0.05, 2, 20));
  EXPECT_NEAR(Cell("C11").AsDouble(), finished.over_ball(3.5), 5e-5);
  EXPECT_NEAR(Cell("C10").AsDouble(), cutting.over_ball(3.5), 5e-5);
  // The sample gear through the form: 0.05 typed gives C10 again.
  Session([&](Form& f) {
    EXPECT_EQ(Caption(f, "Label2"), "OBD(歯切時) ： ");
    f.Control("TextBox1").UserType("0.05");
    EXPECT_EQ(Text(f, "TextBox2"), "68.0189");
  });
}

}  // namespace
}  // namespace krv::gear
