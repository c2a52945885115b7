// The exports of the flank-modification classes without a bound workbook: an instance argument
// that is Nothing fails inside the export, which shows how each kind reports the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/Export.h"
#include "runtime/Value.h"

extern "C" {
// Each export takes an argument array, its count and a result slot, and returns a status code;
// `Call` below relies on this shape.
int32_t FlankModification_HelixAngleRad(krv::Value*, int32_t, krv::Value*);
int32_t FlankModification_CorrectedLead(krv::Value*, int32_t, krv::Value*);
int32_t FlankModification_LeadTable(krv::Value*, int32_t, krv::Value*);
int32_t FlankModification_SlopeAt(krv::Value*, int32_t, krv::Value*);
int32_t AngleData_FirstAngleRad(krv::Value*, int32_t, krv::Value*);
int32_t AngleData_LastAngleRad(krv::Value*, int32_t, krv::Value*);
int32_t CrowningArc_CrowningRadius(krv::Value*, int32_t, krv::Value*);
int32_t ProfileCheckModule_ProfileXAtRollLength(krv::Value*, int32_t, krv::Value*);
}

namespace {

// The status this suite expects when an export reports the failure through its return value
// instead of through its result.
constexpr int32_t kErrorPassedOn = 3;

struct Outcome {
  int32_t status;
  krv::Value result;
};
Outcome Call(krv::frame::ExportFn fn, std::vector<krv::Value> args) {
  // The result is preset to "untouched" so a test can tell whether the export wrote to it at all.
  Outcome o{0, krv::Value("untouched")};
  o.status = fn(args.data(), static_cast<int32_t>(args.size()), &o.result);
  return o;
}

TEST(ModificationExports, DoubleMembersPassTheErrorOnOthersGiveValueError) {
  // These four must return the passed-on status and leave the preset result in place.
  for (const Outcome& o : {Call(FlankModification_HelixAngleRad, {krv::Value::Nothing()}),
                           Call(FlankModification_CorrectedLead, {krv::Value::Nothing(), 0.0}),
                           Call(AngleData_FirstAngleRad, {krv::Value::Nothing()}),
                           Call(AngleData_LastAngleRad, {krv::Value::Nothing()})}) {
    EXPECT_EQ(o.status, kErrorPassedOn);
    EXPECT_EQ(o.result.AsString(), "untouched");
  }
  // These three must return kOk and carry the failure as error value 2015 in the result.
  for (const Outcome& o : {Call(FlankModification_LeadTable, {krv::Value::Nothing()}),
                           Call(FlankModification_SlopeAt, {krv::Value::Nothing(), 1.0, "L"}),
                           Call(CrowningArc_CrowningRadius, {krv::Value::Nothing()})}) {
    EXPECT_EQ(o.status, krv::frame::kOk);
    ASSERT_TRUE(o.result.IsError());
    EXPECT_EQ(o.result.AsError(), 2015);
  }
}

TEST(ModificationExports, EveryProcedureIsListed) {
  int32_t count = 0;
  // `Manifest` fills `count` with the number of rows it returns; the loop reads exactly that many
  // names.
  const krv::frame::ManifestEntry* rows = krv::frame::Manifest(&count);
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) names.emplace_back(rows[i].name);
  auto listed = [&](const std::string& prefix) {
    return std::count_if(names.begin(), names.end(),
                         [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(listed("CrowningArc_"), 2 + 16 + 8);
  EXPECT_EQ(listed("ProfileCheckModule_"), 4);
  EXPECT_EQ(listed("FlankModification_"), 2 + 54 + 13);
  EXPECT_EQ(listed("AngleData_"), 24 + 2);
}

}  // namespace
