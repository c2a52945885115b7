/*
 * Estimates machining time on the pass-plan sheet. ReadProcessConditions builds a fresh
 * ProcessConditions in the module's planInstance and turns each process on only when its row-8
 * block on the coordinate sheet holds six numbers. EstimateMachiningTime calculates that plan,
 * then fills the pass and time tables from the generation sheet's feeds and positions and the plan
 * sheet's own factors. The result cells are emptied first and written only after every process is
 * computed, so an exception part way leaves them empty.
 */
#include "nc/MachiningTimeModule.h"

#include <string>

#include "frame/Documents.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "nc/NcOutputSettings.h"
#include "nc/ProcessConditions.h"
#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"

namespace krv::nc {

MachiningTimeModule machining_time_module;

namespace {

MachiningTimeModule& M() { return machining_time_module; }

// True only when the range holds exactly six numbers, as counted by the worksheet COUNT function;
// text or empty cells are not counted.
bool Complete(host::Worksheet& ws, const char* address) {
  const Value range(ObjectRef(ws.Range(address)));
  return CInt(static_cast<double>(frame::App().WorksheetFunction()->Count(range))) == 6;
}

}  // namespace

void ReadProcessConditions() {
  M().planInstance = frame::NewInstance(frame::kProcessConditions);
  ProcessConditions& plan = frame::Fields<ProcessConditions>(M().planInstance);
  const host::WorksheetRef coords = frame::Document(frame::doc::wsZeroECoords);
  // Each process's block is six columns of row 8: B..G finishing, H..M rough 1, N..S rough 2.
  plan.UseR2 = Complete(*coords, "N8:S8") ? kUse : int16_t{0};
  plan.UseR1 = Complete(*coords, "H8:M8") ? kUse : int16_t{0};
  plan.UseS = Complete(*coords, "B8:G8") ? kUse : int16_t{0};
  ReadPlanInputs(plan);
}

void EstimateMachiningTime() {
  const host::WorksheetRef ws = frame::Document(frame::doc::wsPassPlan);
  ws->SetVisible(host::xlSheetVisible);
  ws->Select();
  // No old figures survive a failed estimate.
  ws->Unprotect();
  for (const char* address : {"C12:E15", "C20:E21", "C25", "C26"})
    ws->Range(address)->ClearContents();
  ws->Protect();

  // N11..N15 are factors 1..5 and O16, element (6, 2), is the cut length.
  const Value inputs = ws->Range("N11:O16")->GetValue();
  const Array& in = inputs.AsArray();
  const double length = ToDouble(in(6, 2));
  ReadProcessConditions();
  ProcessConditions& plan = frame::Fields<ProcessConditions>(M().planInstance);
  // ReadProcessConditions replaces planInstance, so the plan calculated here is always the one
  // just read.
  plan.Calculate();
  double factor[6] = {};
  for (int i = 1; i <= 5; ++i) factor[i] = ToDouble(in(i, 1));

  Array pass_table = Array::Block(4, 3), time_table = Array::Block(2, 3);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) pass_table(r, c) = Value(0.0);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) time_table(r, c) = Value(0.0);
  // Rows 7..15 of C..E: element row 1 is the feed (C7..E7) and row 9 the position count
  // (C15..E15).
  const Value gen = frame::Document(frame::doc::wsZeroEGeneration)->Range("C7:E15")->GetValue();
  const Array& g = gen.AsArray();
  int16_t stage_weight = 0;
  struct P {
    Process process;
    int32_t column;  // 1 C (S), 2 D (R1), 3 E (R2)
  };
  constexpr P kOrder[] = {{Process::R2, 3}, {Process::R1, 2}, {Process::S, 1}};
  for (const P& p : kOrder) {
    const std::string& pass1 = plan.Output(p.process, Quantity::pass, 1);
    // A process with no first-stage pass value is not planned; its columns keep the zeros set
    // above.
    if (pass1 == kNoValue) continue;
    const int16_t positions = CInt(g(9, p.column));
    const double feed = ToDouble(g(1, p.column));
    // The passes of both stages are added as 16-bit Integers: beyond 32767, 6.
    int16_t passes = CInt(Value(pass1));
    int16_t stages = 1;
    const std::string& pass2 = plan.Output(p.process, Quantity::pass, 2);
    if (pass2 != kNoValue) {
      Step(passes, CInt(Value(pass2)));
      stages = 2;
    }
    // Finishing weighs twice per stage, so finishing with two stages adds 4 and each rough stage
    // adds 1.
    Step(stage_weight, p.process == Process::S ? 2 * stages : stages);
    const double per_pass = 2.0 * positions;
    // Example: 10 positions give 20 cuts per pass; 3 + 2 passes give 100 cuts.
    const double cuts = per_pass * passes;
    pass_table(1, p.column) = Value(per_pass);
    pass_table(2, p.column) = Value(static_cast<double>(passes));
    pass_table(3, p.column) = Value(cuts);
    pass_table(4, p.column) = Value(Div(60.0 * length, feed));
    const std::string& dir = plan.Output(p.process, Quantity::dir, 1);
    // Round trip uses factor 1 and up or down cut factor 2; any other direction leaves the cutting
    // time 0.
    if (dir == "往復") {
      time_table(1, p.column) = Value(factor[1] * cuts);
    } else if (dir == "アップカット" || dir == "ダウンカット") {
      time_table(1, p.column) = Value(factor[2] * cuts);
    }
    time_table(2, p.column) = Value(2.0 * passes * factor[3]);
  }
  // Every figure is written only after all three processes were computed.
  ws->Unprotect();
  ws->Range("C12:E15")->SetValue(Value(std::move(pass_table)));
  ws->Range("C20:E21")->SetValue(Value(std::move(time_table)));
  ws->Range("C25")->SetValue(Value(stage_weight * factor[4]));
  ws->Range("C26")->SetValue(Value(stage_weight * factor[5]));
  ws->Protect();
}

}  // namespace krv::nc
