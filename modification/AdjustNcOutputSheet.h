// modification/AdjustNcOutputSheet.h: the adjustment sheet (the sheet module of
// wsAdjustNcOutput, module order place 23; no state). Its tooth-thickness block: C11 the kind,
// C12 the current value, C13 the target, C14 the ball diameter or the teeth spanned; captions
// in B12:B14.
//
// The change handler keeps B12:B14 and the look of C14 in step with the kind in C11 of this
// sheet, at these fixed addresses whichever cell is active, whenever the changed range touches
// C11 (a typed kind, a paste, CopyFromHobSheet). It writes with events off and the sheet
// unprotected, and puts both back on every exit.
//
// C4 holds the hand of helix. The NC programs, the lead formula O15 and the lead modification
// sheet read it one way: "RH" a right hand, "LH" a left hand, compared exactly (case, width and
// blanks count); any other text is no hand, and what needs one stops with
// UnusableHandMessage.
#pragma once

#include <string>

#include "host/Fwd.h"

namespace krv::modification {

/// The sheet's change event: the thickness block for the kind in C11 when `target` touches
/// C11; any other text (lower case, full width) changes nothing.
void OnThicknessKindChange(const host::RangeRef& target);
/// True when the two ranges share a cell.
bool IsIntersect(const host::RangeRef& a, const host::RangeRef& b);
/// C11..C14 := hob sheet C9, C11, C11, C12, with events on so the change handler runs.
void CopyFromHobSheet();
/// Shows and selects the sheet "各ｽﾞﾚ量の計算" (found by its tab; missing: 9).
void ShowDeviationCalcSheet();

/// True for "RH" and "LH" exactly.
bool IsHelixHand(const std::string& text);
/// "「" & sheet & "」のC4（ねじれ方向）「" & text & "」は RH でも LH でもありません。", the text
/// with its control characters escaped (krv::EscapedText).
std::string UnusableHandMessage(const std::string& sheet, const std::string& text);
/// The box of that refusal, one for every command that needs the hand (the lead sheet's
/// reflect, the NC creation): UnusableHandMessage, CR LF, "処理を中止します｡", critical icon.
void ShowUnusableHand(const std::string& sheet, const std::string& text);
/// The sign of the lead of a hand, as the lead formula O15 uses it: 1 for "LH", −1 for "RH";
/// any other text raises 5 (the worksheet function gives #VALUE!).
double HelixHandSign(const std::string& hand);

}  // namespace krv::modification
