/*
 * Drives two library classes through their exported property setters and query functions and turns
 * each answer into demo lines. Instance pairs a new object with the host, so that each call passes
 * the object as its first argument. Add splits an array answer into named elements. The
 * crowning-arc block and the flank-modification block each run only when their class's initialize
 * export exists, and a failed query leaves its quantity out.
 */
#include "workbench/demo/ModificationDemo.h"

#include <array>
#include <string>
#include <utility>

#include "frame/RegistryNumbers.h"
#include "workbench/Host.h"

namespace krv::workbench {
namespace {

// One class instance of the library, asked through its exports.
struct Instance {
  Host& host;
  krv::ObjectRef object;
  // Setter call: the object first, then the value; the call status is not checked.
  void Let(const std::string& name, krv::Value v) {
    std::array<krv::Value, 2> args{krv::Value(object), std::move(v)};
    host.Call(name, args, nullptr);
  }
  // Query call: the object, then any extra arguments in order; it returns true only for
  // CallStatus::Ok, with result filled by the host.
  bool Ask(const std::string& name, std::vector<krv::Value> more, krv::Value& result) {
    std::vector<krv::Value> args{krv::Value(object)};
    for (krv::Value& v : more) args.push_back(std::move(v));
    return host.Call(name, args, &result) == CallStatus::Ok;
  }
};

// A result as lines: a number as it is, an array element by element under the given names.
void Add(std::vector<DemoLine>& lines, const std::string& label, const krv::Value& result,
         std::initializer_list<const char*> parts = {}) {
  // One line for a scalar answer, and also for an array when no part names are given.
  if (!result.IsArray() || parts.size() == 0) {
    lines.push_back({label, result});
    return;
  }
  const krv::Array& a = result.AsArray();
  // Elements are taken from the lower bound, one per name; extra elements are dropped and a short
  // array ends early, so a 3-element result with names x and y gives two lines.
  int32_t i = a.LBound();
  for (const char* part : parts) {
    if (i > a.UBound()) break;
    lines.push_back({label + " " + part, a(i++)});
  }
}

}  // namespace

void AskFlankModification(Host& host, std::vector<DemoLine>& lines) {
  if (host.Lib().Find("CrowningArc_Initialize")) {
    // All eight setters run before any query.
    Instance arc{host, host.NewInstance(frame::kCrowningArc)};
    arc.Let("CrowningArc_Let_X1", 0.002);
    arc.Let("CrowningArc_Let_Y1", 7.5);
    arc.Let("CrowningArc_Let_X2", 0.0);
    arc.Let("CrowningArc_Let_Y2", 14.5);
    arc.Let("CrowningArc_Let_X3", -0.015);
    arc.Let("CrowningArc_Let_Y3", 15.6);
    arc.Let("CrowningArc_Let_Crowning", 0.004);
    arc.Let("CrowningArc_Let_TipArcRadius", 1.5);
    const std::pair<const char*, const char*> asks[] = {
        {"profile crowning radius", "CrowningArc_CrowningRadius"},
        {"profile crowning centre", "CrowningArc_CrowningCenter"},
        {"maximum tip-arc radius", "CrowningArc_MaxTipArcRadius"},
        {"tip-arc centre", "CrowningArc_TipArcCenter"},
        {"tip-arc end point", "CrowningArc_TipArcEndPoint"},
        {"three-point arc", "CrowningArc_ThreePointArcCenter"},
        {"three-point arc crowning", "CrowningArc_ThreePointArcCrowning"},
    };
    for (const auto& [label, name] : asks) {
      krv::Value result;
      // A failed query is skipped and the loop moves on to the next one.
      if (!arc.Ask(name, {}, result)) continue;
      // The three-point centre is split into centre x, centre y and radius, and every other query
      // into x and y; a scalar answer stays a single line.
      if (std::string(name) == "CrowningArc_ThreePointArcCenter")
        Add(lines, label, result, {"centre x", "centre y", "radius"});
      else
        Add(lines, label, result, {"x", "y"});
    }
  }

  if (host.Lib().Find("FlankModification_Initialize")) {
    Instance flank{host, host.NewInstance(frame::kFlankModification)};
    const std::pair<const char*, krv::Value> fields[] = {
        {"Teeth", 30.0},          {"NormalModule", 2.0},   {"NormalPressureAngle", 20.0},
        {"HelixAngle", 15.0},     {"HelixHand", "RH"},     {"EvalWidth", 16.0},
        {"LeadCrowningL", 0.006}, {"LeadCrowningR", 0.006}, {"CrowningEnd1", -2.0},
        {"CrowningEnd2", -18.0},  {"SectionPos2", -10.0},
    };
    for (const auto& [field, value] : fields)
      flank.Let(std::string("FlankModification_Let_") + field, value);
    krv::Value radius, nominal, corrected, phase;
    if (flank.Ask("FlankModification_CrowningRadius", {"L"}, radius))
      Add(lines, "lead crowning radius", radius);
    // A slope of 0 gives the nominal lead and 0.007 gives the corrected one; both feed the phase
    // query only when both are numbers.
    if (flank.Ask("FlankModification_CorrectedLead", {0.0}, nominal))
      Add(lines, "nominal lead", nominal);
    if (flank.Ask("FlankModification_CorrectedLead", {0.007}, corrected))
      Add(lines, "lead corrected for a helix slope of 0.007", corrected);
    // The phase distance is CrowningEnd1 − SectionPos2 = 8.
    if (nominal.IsNumber() && corrected.IsNumber() &&
        flank.Ask("FlankModification_PhaseAngle", {nominal, corrected, 8.0}, phase))
      Add(lines, "its phase angle (°)", phase);
  }
}

}  // namespace krv::workbench
