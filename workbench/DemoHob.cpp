/*
 * Computes the hob step of the demonstration. It reads the sample gear and the over-ball distance
 * at cutting from the hob sheet, and builds a GearGeometry from them to get the normal profile
 * shift. It then fills a HobProfile with the fixed sample rack and asks it for widths, diameters,
 * the undercut verdict, chamfer values and rack positions. Every export call goes through one
 * local lambda that puts the object first in the argument list and turns a failed call into Empty,
 * so a failure shows as an empty line and the step goes on.
 */
#include "workbench/DemoHob.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "frame/RegistryNumbers.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "workbench/Host.h"
#include "workbench/Range.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// The sample rack: module and pressure angle are the gear's.
constexpr double kToolAddendum = 2.5;
constexpr double kToolThickness = 3.14159265358979;  // PI: the datum line lies at ha
constexpr double kWholeDepth = 4.5;
constexpr double kTipRadius = 0.6;
constexpr double kChamferHeight = 3.9;
constexpr double kChamferAngle = 35;
constexpr double kTipDiameter = 66.9;
constexpr double kProfileStep = 5;  // degrees per tip-arc point, as every sheet passes it
constexpr double kPitches = 1;
constexpr double kDivisions = 20;

// Blocks of RackPositions: points up to the first Empty row, one Empty row between blocks.
int32_t Positions(const krv::Value& list) {
  // Anything other than an array, including the Empty that a failed call yields, counts as zero
  // blocks.
  if (!list.IsArray()) return 0;
  const krv::Array& a = list.AsArray();
  const int32_t rows = a.UBound(1) - a.LBound(1) + 1;
  int32_t points = 0;
  while (points < rows && !a(a.LBound(1) + points, a.LBound(2)).IsEmpty()) ++points;
  // n blocks of p points fill n·p + n − 1 rows, so (rows + 1)/(p + 1) gives n back: 3 blocks of 21
  // points make 65 rows, and (65 + 1)/22 = 3. A list with no Empty row counts as 1 block.
  return (rows + 1) / (points + 1);
}

}  // namespace

void AppendHobLines(Host& host, Worksheet& hob, std::vector<DemoLine>& lines) {
  auto cell = [&](const char* address) { return hob.Range(address)->GetValue(); };
  const krv::Value at_cutting = cell("C10");
  // Only HobProfile_Initialize is looked up, and its presence is taken to mean the other
  // HobProfile exports are there too.
  if (!at_cutting.IsNumber() || !host.Lib().Find("HobProfile_Initialize")) return;

  auto call = [&](const char* name, const krv::ObjectRef& self, std::vector<krv::Value> more) {
    std::vector<krv::Value> args{krv::Value(self)};
    for (krv::Value& v : more) args.push_back(std::move(v));
    krv::Value result;
    // A failed status replaces whatever the call may have written with Empty.
    if (host.Call(name, args, &result) != CallStatus::Ok) result = krv::Value();
    return result;
  };

  const krv::Value z = cell("C5"), mn = cell("C6"), alpha_n = cell("C7"), beta = cell("C8");
  const krv::ObjectRef gear = host.NewInstance(frame::kGearGeometry);
  call("GearGeometry_Let_Teeth", gear, {z});
  call("GearGeometry_Let_NormalModule", gear, {mn});
  call("GearGeometry_Let_NormalPressureAngle", gear, {alpha_n});
  call("GearGeometry_Let_HelixAngle", gear, {beta});
  call("GearGeometry_Let_ThicknessKind", gear, {krv::Value(std::string("OBD"))});
  call("GearGeometry_Let_ThicknessValue", gear, {at_cutting});
  call("GearGeometry_Let_MeasureAux", gear, {cell("C12")});
  // Read only after every setter above has run, because the shift is derived from them: teeth,
  // module, angles and the OBD thickness at cutting measured over the C12 balls.
  const krv::Value x = call("GearGeometry_NormalShift", gear, {});

  const krv::ObjectRef rack = host.NewInstance(frame::kHobProfile);
  const std::pair<const char*, krv::Value> properties[] = {
      {"HobProfile_Let_Module", mn},
      {"HobProfile_Let_PressureAngle", alpha_n},
      {"HobProfile_Let_ToolAddendum", krv::Value(kToolAddendum)},
      {"HobProfile_Let_ToolThickness", krv::Value(kToolThickness)},
      {"HobProfile_Let_WholeDepth", krv::Value(kWholeDepth)},
      {"HobProfile_Let_TipRadius", krv::Value(kTipRadius)},
      {"HobProfile_Let_TipChamfer", krv::Value(std::string("あり"))},
      {"HobProfile_Let_ChamferHeight", krv::Value(kChamferHeight)},
      {"HobProfile_Let_ChamferAngle", krv::Value(kChamferAngle)},
      {"HobProfile_Let_Protuberance", krv::Value(std::string("なし"))},
  };
  // The setters run in array order, and their results are discarded.
  for (const auto& [name, value] : properties) call(name, rack, {value});

  lines.push_back({"hob: profile shift xn at cutting", x});
  lines.push_back({"hob rack: tip width", call("HobProfile_TipWidth", rack, {})});
  lines.push_back({"hob rack: largest tip radius", call("HobProfile_MaxTipRadius", rack, {})});
  lines.push_back({"hob rack: root half width", call("HobProfile_RootHalfWidth", rack, {})});
  // Each gear-dependent query takes z, β and the shift x, in that order. When NormalShift failed,
  // x is Empty and is passed on as such.
  lines.push_back({"hob: root diameter", call("HobProfile_RootDiameter", rack, {z, beta, x})});
  lines.push_back({"hob: form diameter", call("HobProfile_FormDiameter", rack, {z, beta, x})});
  lines.push_back({"hob: undercut", call("HobProfile_Undercut", rack, {z, beta, x})});
  lines.push_back({"hob: chamfer start diameter",
                   call("HobProfile_ChamferStartDiameter", rack, {z, beta, x})});
  lines.push_back({"hob: chamfered thickness at 66.9",
                   call("HobProfile_ChamferThicknessAt", rack, {z, beta, x, krv::Value(kTipDiameter)})});
  const krv::Value positions =
      call("HobProfile_RackPositions", rack,
           {krv::Value(kProfileStep), z, beta, x, krv::Value(kPitches), krv::Value(kDivisions)});
  lines.push_back({"hob: rack positions (1 pitch, 20 divisions)", krv::Value(Positions(positions))});
}

}  // namespace krv::workbench
