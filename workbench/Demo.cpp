#include "workbench/Demo.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "frame/Registry.h"
#include "runtime/Convert.h"
#include "workbench/Application.h"
#include "workbench/Documents.h"
#include "workbench/Host.h"
#include "workbench/HostScript.h"
#include "workbench/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// The sample gear as a user types it into the hob generation sheet.
constexpr std::pair<const char*, const char*> kSampleGear[] = {
    {"C5", "30"},  {"C6", "2"},        {"C7", "20"},  {"C8", "15"},
    {"C9", "OBD"}, {"C10", "67.7794"}, {"C12", "3.5"},
};

struct SampleGear {
  double z, mn, alpha_n_deg, beta_deg, over_ball, ball;
  std::string kind;
};

constexpr int16_t kSpanTeeth = 4;

// Characters of a UTF-8 text, for lining up the report's columns.
std::size_t Characters(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::vector<DemoLine> RunDemo(Host& host) {
  Application& app = host.App();
  const auto sheet = app.Book()->FindSheet(tab::kHobGeneration);
  for (const auto& [address, text] : kSampleGear)
    sheet->Range(address)->SetValueTyped(krv::Value(std::string(text)));
  app.AfterCommand();

  auto cell = [&](const char* address) { return sheet->Range(address)->GetValue(); };
  const SampleGear g{krv::ToDouble(cell("C5")),  krv::ToDouble(cell("C6")),
                     krv::ToDouble(cell("C7")),  krv::ToDouble(cell("C8")),
                     krv::ToDouble(cell("C10")), krv::ToDouble(cell("C12")),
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
  return lines;
}

std::string DemoReport(const Host& host, const std::vector<DemoLine>& lines) {
  std::string out = "Gear machining workbook: demonstration\n";
  out += "library: " + host.Lib().Path() + "\n";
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
  return out;
}

}  // namespace krv::workbench
