/*
 * Runs the tool-spec check in front of the generation calculations and opens the end-mill picker
 * with a preset. Each launch clears specIncomplete in the shared tool_spec_check state and writes
 * the process, point and table columns into it. CheckToolSpecs then reads the process column from
 * that state and sets the flag when the column's eight settings are not all filled. The
 * calculation and the sheet protection run only when the flag stays clear.
 */
#include "generation/ToolSpecCheck.h"

#include <string>

#include "frame/Documents.h"
#include "frame/EndmillPicker.h"
#include "frame/ErrorReporting.h"
#include "frame/Host.h"
#include "generation/GenerationDrawing.h"
#include "host/Application.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"

namespace krv::generation {

// Read by CheckToolSpecs, so processColumn must be set before it is called, as Launch does.
ToolSpecCheckModuleState tool_spec_check;

namespace {

ToolSpecCheckModuleState& M() { return tool_spec_check; }

/// Steps 1 to 3 of every launch: the column, the check; false when the check refused.
bool Launch(int16_t c, int16_t r, int16_t t) {
  ToolSpecCheckModuleState& m = M();
  // Cleared first so that a refusal from an earlier launch does not block this one.
  m.specIncomplete = false;
  m.processColumn = c;
  m.pointColumn = r;
  m.tableColumn = t;
  CheckToolSpecs();
  return !m.specIncomplete;
}

void RoadA(int16_t c, int16_t r, int16_t t) {
  if (!Launch(c, r, t)) return;
  CalcAndDrawGeneration(c, r, t);
  frame::Document(frame::doc::wsZeroEGeneration)->Protect();
}

void RoadB(int16_t c, int16_t r, int16_t t) {
  if (!Launch(c, r, t)) return;
  CalcAndDrawAtDiameters(c, r, t);
  frame::Document(frame::doc::wsCenteringGeneration)->Protect();
}

}  // namespace

void CheckToolSpecs() {
  ToolSpecCheckModuleState& m = M();
  const host::WorksheetRef ws = frame::Document(frame::doc::wsZeroEGeneration);
  const host::RangeRef cells =
      ws->Range(ws->Cells(28, m.processColumn), ws->Cells(35, m.processColumn));
  // CountA counts the non-empty cells of rows 28 to 35, so only 8 means every setting is filled;
  // one blank cell gives 7 and the message.
  const int32_t count = frame::App().WorksheetFunction()->CountA(krv::Value(krv::ObjectRef(cells)));
  if (krv::CInt(krv::Value(count)) != 8) {
    frame::MsgBox(std::string(kToolSpecsIncompleteMessage) + "\r\n" +
                      std::string(frame::kCalculationStopped),
                  0);
    m.specIncomplete = true;
  }
}

// Columns C, D and E pair with point columns 2, 15 and 28 and table columns 2, 8 and 14.
void RunGenerationCalcC() { RoadA(3, 2, 2); }
void RunGenerationCalcD() { RoadA(4, 15, 8); }
void RunGenerationCalcE() { RoadA(5, 28, 14); }
void RunDiameterCalcC() { RoadB(3, 2, 2); }
void RunDiameterCalcD() { RoadB(4, 15, 8); }
void RunDiameterCalcE() { RoadB(5, 28, 14); }

bool RunFinishingCalcForTrajectory() {
  bool drawn = false;
  frame::RunCalculation([&] {
    // A refused check reaches FailCalculation with kFinishingFirstMessage after the box that
    // CheckToolSpecs has already shown.
    if (!Launch(3, 2, 2)) frame::FailCalculation(std::string(kFinishingFirstMessage));
    drawn = CalcAndDrawGeneration(3, 2, 2);
    frame::Document(frame::doc::wsZeroEGeneration)->Protect();
  });
  return drawn;
}

void OpenEndmillFormForActiveColumn() {
  frame::EndmillPicker& picker = frame::InstalledEndmillPicker();
  picker.InitEndmillForm();
  const host::WorksheetRef ws = frame::App().ActiveSheet();
  const std::string code_name = ws->CodeName();
  const int16_t col = krv::CInt(krv::Value(frame::App().ActiveCell()->Column()));
  krv::Value preset;
  bool has_preset = true;
  // On the rough sheet only a column whose row 4 reads エンドミル takes a preset, from row 6. The
  // semitop sheet always takes C6, whatever the active column.
  if (code_name == "wsRoughGeneration") {
    has_preset = krv::ToText(ws->Cells(4, col)->GetValue()) == "エンドミル";
    if (has_preset) preset = ws->Cells(6, col)->GetValue();
  } else if (code_name == "wsEndmilGeneration" || code_name == "wsZeroEGeneration") {
    preset = ws->Cells(5, col)->GetValue();
  } else if (code_name == "wsSemitopGeneration") {
    preset = ws->Cells(6, 3)->GetValue();
  } else {
    has_preset = false;
  }
  const host::FormRef form = std::dynamic_pointer_cast<host::Form>(picker.EndmillForm());
  if (!form) throw krv::RuntimeError(krv::err::kObjectNotSet);
  // Without a preset the combo box keeps whatever InitEndmillForm left in it.
  if (has_preset) form->Controls("ComboBox1")->SetValue(preset);
  form->Show(0);
}

}  // namespace krv::generation
