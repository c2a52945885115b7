// modification/MeasurementInputSheet.h: the measurement input sheet (the sheet module of
// wsMeasurementInput, module order place 27; no state). Three commands derive column D cells
// from other cells of the sheet and write them as plain numbers into cells the protected sheet
// leaves writable. Each reads all of its inputs before its first write: a text that is not a
// number ends it (13) with nothing written. Empty cells read 0.
//
//   U19 = 0.02, U20 = −0.01 → D18 −0.015, D19 −0.005; D21 −0.0225, D22 −0.01, D23 0.0025.
#pragma once

namespace krv::modification {

/// D18 := −h, D19 := −(a − h); a = U19, b = U20, h = (a − b)·0.5.
void DeriveTwoPointValues();
/// D21 := −c, D22 := −0.5a, D23 := −(a − c); c = (a − b)·1.5·0.5.
void DeriveThreePointValues();
/// D26 := D7, D27 := 2·√(((E7 + E8)·0.5)² + (0.5·D11)²) (the diameter at the mean roll length
/// of E7, E8 on the base circle D11), D28 := D8.
void DeriveLeadMeasDiameters();

}  // namespace krv::modification
