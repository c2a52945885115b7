// tests/hob/ExampleRack.h: the worked example rack of the hob tests.
#pragma once

#include "hob/HobProfile.h"

namespace krv::hob {

// The workbook's PI: the class computes with it, so exact expectations use it too.
inline constexpr double kWorkbookPI = 3.14159265358979;

/// The example rack: m 2, α 20, ha 2.5, s = PI (the datum line at ha), h 4.5, r 0.5, chamfer
/// "あり" at 3.9 and 35°, no protuberance.
inline HobProfile ExampleRack() {
  HobProfile p;
  p.SetModule(2);
  p.SetPressureAngle(20);
  p.SetToolAddendum(2.5);
  p.SetToolThickness(kWorkbookPI);
  p.SetWholeDepth(4.5);
  p.SetTipRadius(0.5);
  p.SetTipChamfer("あり");
  p.SetChamferHeight(3.9);
  p.SetChamferAngle(35);
  p.SetProtuberance("なし");
  return p;
}

}  // namespace krv::hob
