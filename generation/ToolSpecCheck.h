// generation/ToolSpecCheck.h: the launch commands behind the generation sheets' buttons
// (module ToolSpecCheckModule) and the end-mill preset (module EndmillPickModule).
//
// Each launch command checks that the eight tool cells (rows 28 to 35) of its process column
// on wsZeroEGeneration are filled, then runs road A or road B of the generation driver for the
// column and protects the generation sheet. RunFinishingCalcForTrajectory runs column C for
// the trajectory sheet and tells its caller whether the column was drawn.
#pragma once

#include <cstdint>
#include <string_view>

namespace krv::generation {

inline constexpr std::string_view kToolSpecsIncompleteMessage = "工具諸元を全て入力してください。";
inline constexpr std::string_view kFinishingFirstMessage =
    "シート「ゼロ_E創成図」の「歯面仕上げ」の計算が確定してから、計算してください。";

struct ToolSpecCheckModuleState {
  int16_t processColumn = 0, pointColumn = 0, tableColumn = 0;
  bool specIncomplete = false;
  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern ToolSpecCheckModuleState tool_spec_check;

void CheckToolSpecs();
void RunGenerationCalcC();
void RunGenerationCalcD();
void RunGenerationCalcE();
/// Column C on road A with its own failure report; true when the column was drawn.
bool RunFinishingCalcForTrajectory();
void RunDiameterCalcC();
void RunDiameterCalcD();
void RunDiameterCalcE();

/// EndmillPickModule: opens the end-mill form preset with the model of the active column.
void OpenEndmillFormForActiveColumn();

}  // namespace krv::generation
