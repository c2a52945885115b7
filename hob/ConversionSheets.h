// hob/ConversionSheets.h: the sheet modules of the two conversion sheets that feed the hob
// sheet. wsGearDataConversion derives mn, αn and β (C13, C12, C14, the sheet's formulas) from
// other gear data and writes them to hob C6:C8. wsThicknessConversion converts a thickness of
// the kind in C12 (value C13, auxiliary C14) into the four kinds (G11, G12, G13 with the ball
// J13, G15 with the span J15) and writes the kind in F20 with its values to hob C9:C12.
//
// Both sheets are hidden except between their opening command on the hob sheet and their
// reflect or close command. Every command restores events, calculation mode and protection on
// every exit path (frame/Guards.h).
#pragma once

#include "host/Fwd.h"

namespace krv::hob {

// ---- wsGearDataConversion ------------------------------------------------------------------

void ReflectGearData();
void CloseGearDataSheet();

// ---- wsThicknessConversion -----------------------------------------------------------------

void EnableSheetEvents();
/// Change handler: when `target` meets C12, the labels B13:B14 and the look of C14 (with the
/// diagonal on B14:C14) by the kind in C12; always the credit footer and the protection.
void OnConversionKindChange(host::RangeRef target);
/// The module's own copy of the hob sheet's IsIntersect.
bool ConversionIsIntersect(host::RangeRef a, host::RangeRef b);
void ReflectThicknessToHobSheet();
void CloseThicknessConversion();

}  // namespace krv::hob
