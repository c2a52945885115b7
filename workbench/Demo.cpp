#include "workbench/Demo.h"

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string_view>
#include <utility>

#include "host/Constants.h"
#include "library/Abi.h"
#include "runtime/Convert.h"
#include "runtime/Text.h"
#include "workbench/Application.h"
#include "workbench/DemoDatabase.h"
#include "workbench/DemoFolder.h"
#include "workbench/DemoGeneration.h"
#include "workbench/DemoHob.h"
#include "workbench/Documents.h"
#include "workbench/Forms.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Range.h"
#include "workbench/Script.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"
#include "workbench/demo/ChartWindows.h"
#include "workbench/demo/EndmillDemo.h"
#include "workbench/demo/JobConditions.h"
#include "workbench/demo/GenerationSheetsDemo.h"
#include "workbench/demo/ModificationDemo.h"
#include "workbench/demo/HobDrawing.h"
#include "workbench/demo/JobArchiveDemo.h"
#include "workbench/demo/NcOutputDemo.h"
#include "workbench/demo/ModificationSheets.h"

namespace krv::workbench {

namespace {

// The sample gear as a user types it into the hob generation sheet; C11 is the finished
// over-ball distance (C10, the value at cutting, is the stock-allowance form's to write).
constexpr std::pair<const char*, const char*> kSampleGear[] = {
    {"C5", "30"},  {"C6", "2"},        {"C7", "20"},  {"C8", "15"},
    {"C9", "OBD"}, {"C11", "67.7794"}, {"C12", "3.5"},
};

struct SampleGear {
  double z, mn, alpha_n_deg, beta_deg, over_ball, ball;
  std::string kind;
};

constexpr int16_t kSpanTeeth = 4;

// Characters of a UTF-8 text (the runtime's Len), for lining up the report's columns.
std::size_t Characters(std::string_view s) { return static_cast<std::size_t>(krv::Len(s)); }

// The label of each line of the stock-allowance form and the control beside it.
constexpr std::pair<const char*, const char*> kAllowanceFormLines[] = {
    {"Label2", "TextBox2"}, {"Label3", "Label6"}, {"Label4", "Label7"}, {"Label5", "Label8"},
};

// What a control shows: a text box its text, a label its caption.
std::string Shown(Form& form, const char* control) {
  const auto c = form.Controls(control);
  return c->Kind() == host::ControlKind::TextBox ? c->Text() : c->Caption();
}

// The stock-allowance conversion played once on its form, shown modally as the hob sheet
// shows it; the demo is the user.
DemoFormSession PlayStockAllowanceForm(Host& host, Worksheet& hob) {
  DemoFormSession session;
  struct Driver {
    Forms& forms;
    ~Driver() { forms.SetModalDriver(nullptr); }
  } driver{host.FormsPackage()};
  driver.forms.SetModalDriver([&](Form& form) {
    session.form_caption = form.Caption();
    form.Control("OptionButton1").UserClick();
    session.direction = form.Control("OptionButton1").Caption();
    form.Control("TextBox1").UserType(kDemoAllowance);
    session.allowance_caption = form.Control("Label1").Caption();
    session.allowance = form.Control("TextBox1").Text();
    for (const auto& [label, value] : kAllowanceFormLines)
      session.shown.push_back({Shown(form, label), krv::Value(Shown(form, value))});
    form.Control("CommandButton1").UserClick();
    session.cutting_value = hob.Range("C10")->GetValue();
    form.UserClose();
  });
  const auto form = std::dynamic_pointer_cast<Form>(host.NewInstance(frame::kStockAllowanceForm));
  if (!form) throw ScriptError("the stock-allowance form is not a form of the host");
  form->Show(host::vbModal);
  host.App().AfterCommand();
  return session;
}

// Step 4: the sample gear and every computation of it that the earlier demo steps make.
void PlayGear(Host& host, DemoRun& run) {
  Application& app = host.App();
  const auto sheet = app.Book()->FindSheet(tab::kHobGeneration);
  for (const auto& [address, text] : kSampleGear)
    sheet->Range(address)->SetValueTyped(krv::Value(std::string(text)));
  app.AfterCommand();

  auto cell = [&](const char* address) { return sheet->Range(address)->GetValue(); };
  const SampleGear g{krv::ToDouble(cell("C5")),  krv::ToDouble(cell("C6")),
                     krv::ToDouble(cell("C7")),  krv::ToDouble(cell("C8")),
                     krv::ToDouble(cell("C11")), krv::ToDouble(cell("C12")),
                     krv::ToText(cell("C9"))};

  std::vector<DemoLine> lines;
  // One export call; a missing export leaves the quantity out.
  auto ask = [&](const std::string& label, const char* name, std::vector<krv::Value> args) {
    krv::Value result;
    if (host.Call(name, args, &result) == CallStatus::Ok) lines.push_back({label, result});
  };

  const krv::ObjectRef gear = host.NewInstance(frame::kGearGeometry);
  auto let = [&](const char* name, krv::Value v) {
    std::array<krv::Value, 2> args{krv::Value(gear), std::move(v)};
    host.Call(name, args, nullptr);
  };
  let("GearGeometry_Let_Teeth", krv::Value(g.z));
  let("GearGeometry_Let_NormalModule", krv::Value(g.mn));
  let("GearGeometry_Let_NormalPressureAngle", krv::Value(g.alpha_n_deg));
  let("GearGeometry_Let_HelixAngle", krv::Value(g.beta_deg));
  let("GearGeometry_Let_ThicknessKind", krv::Value(g.kind));
  let("GearGeometry_Let_ThicknessValue", krv::Value(g.over_ball));
  let("GearGeometry_Let_MeasureAux", krv::Value(g.ball));

  const krv::Value self(gear);
  ask("transverse module mt", "GearGeometry_TransverseModule", {self});
  ask("transverse pressure angle αt (°)", "GearGeometry_TransversePressureAngleDeg", {self});
  ask("pitch diameter d", "GearGeometry_PitchDiameter", {self});
  ask("base diameter db", "GearGeometry_BaseDiameter", {self});
  ask("lead", "GearGeometry_Lead", {self});
  ask("profile shift xn (from over balls)", "GearGeometry_NormalShift", {self});
  ask("over-ball distance M (from xn)", "GearGeometry_OverBallDistance",
      {self, krv::Value(g.ball)});
  ask("span over 4 teeth W", "GearGeometry_SpanMeasurement", {self, krv::Value(kSpanTeeth)});

  // The gear-math worksheet functions, as formula cells call them.
  const DemoLine* shift = nullptr;
  for (const DemoLine& line : lines)
    if (line.label.starts_with("profile shift")) shift = &line;
  const krv::Value xn = shift ? shift->value : krv::Value();
  const krv::Value z(g.z), mn(g.mn), alpha_n(g.alpha_n_deg), beta(g.beta_deg);
  ask("base diameter db (GearMath)", "GearMath_BaseDiameter", {z, mn, alpha_n, beta});
  ask("normal arc tooth thickness sn", "GearMath_ThicknessFromProfileShift",
      {z, mn, alpha_n, beta, xn});

  AppendChartWindowDemo(host, lines);
  AppendGenerationDemo(host, xn, lines);
  AskFlankModification(host, lines);
  AppendModificationSheetsDemo(host, lines);

  run.gear = std::move(lines);
  if (host.Lib().Find("StockAllowanceForm_Initialize"))
    run.allowance = PlayStockAllowanceForm(host, *sheet);
  AppendHobLines(host, *sheet, run.gear);
  Timed(run.timings, "hob drawing (CommandButton_draw)",
        [&] { AppendHobDrawingDemo(host, run.gear); });
}

}  // namespace

DemoRun RunDemo(Host& host) { return RunDemo(host, DemoFolder::Open(host.App().Book()->Path())); }

DemoRun RunDemo(Host& host, const DemoFolder& folder) {
  DemoRun run;
  // 1, 2: the database files chosen on the menu and set up; the sample ENDMIL.
  run.database = RunDatabaseDemo(host, folder);
  // 3: the job header.
  run.header = TypeJobHeader(host);
  // 4: the gear.
  PlayGear(host, run);
  // 5: the end-mill form applies a catalogue end mill to the finishing column; the job keeps
  // the sample end mill its positions were laid out for, typed back with the conditions.
  // Then the three processes.
  const ToolCells sample_tool = ReadFinishingTool(host);
  run.generation = PlayEndmillForm(host);
  run.generation += EnterZeroEConditions(host, sample_tool);
  run.generation += GenerateProcesses(host, run.timings);
  // 6: the adjustment sheet.
  run.adjustment = EnterAdjustments(host);
  // 7: the NC programs and their files, the machining-time estimate.
  run.nc_output = PlayNcOutputForm(host, folder.Subfolder(kDemoNcFolder));
  // 8: the job saved and the lists.
  run.archive = PlayJobArchive(host);
  return run;
}

std::string DemoReport(const Host& host, const DemoRun& run) {
  const std::vector<DemoLine>& lines = run.gear;
  std::string out = "Gear machining workbook: demonstration, one job from the gear to the database\n";
  out += "library: " + krv::EscapedText(host.Lib().Path()) + "\n";
  out += run.database;
  out += run.header;
  out += "sample gear on " + std::string(tab::kHobGeneration) + ":";
  const auto sheet = host.App().Book()->FindSheet(tab::kHobGeneration);
  for (const auto& [address, text] : kSampleGear) {
    (void)text;
    out += std::string(" ") + address + "=" + DisplayText(sheet->Range(address)->GetValue());
  }
  out += "\n";
  std::size_t width = 0;
  for (const DemoLine& line : lines) width = std::max(width, Characters(line.label));
  for (const DemoLine& line : lines) {
    out += line.label + std::string(width - Characters(line.label) + 2, ' ') +
           DisplayText(line.value) + "\n";
  }
  if (const auto& form = run.allowance) {
    out += "stock allowance on " + form->form_caption + " (" + form->direction + "): " +
           form->allowance_caption + form->allowance + "\n";
    for (const DemoLine& line : form->shown)
      out += "  " + line.label + DisplayText(line.value) + "\n";
    out += "over-ball distance at cutting written to C10  " + DisplayText(form->cutting_value) +
           "\n";
  }
  out += run.generation;
  out += run.adjustment;
  out += run.nc_output;
  out += run.archive;
  return out;
}

bool CloseDemo(Host& host, std::ostream& out) {
  auto boxes = std::make_shared<ScriptMessageBoxes>(out);
  boxes->Queue(host::vbNo);
  host.App().SetMessageBoxResponder(boxes);
  out << "closing: the job is saved in the machining database already, so the demo answers No "
         "to saving it there again\n";
  host.RequestClose();
  host.TearDown();
  return boxes->Failures().empty();
}

}  // namespace krv::workbench
