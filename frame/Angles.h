// frame/Angles.h: the workbook's PI and its angle conversions, one copy for the frame and every
// subsystem.
//
// PI is the workbook's 15-digit 3.14159265358979, not the nearest double to pi (M_PI is
// 3.141592653589793): every stored job and every sheet result was computed with it, so the
// library keeps it wherever the workbook does. The conversions group as the workbook writes
// them, product first: Radians(d) is (PI·d)/180, Degrees(r) is (r·180)/PI.
#pragma once

namespace krv {

/// The workbook's PI, 3.14159265358979 (differs from pi by 3.2e-15).
inline constexpr double kPI = 3.14159265358979;

/// Degrees to radians with the workbook's PI: PI·deg / 180. Radians(180) == kPI.
constexpr double Radians(double deg) noexcept { return kPI * deg / 180; }
/// Radians to degrees with the workbook's PI: rad·180 / PI. Degrees(kPI) == 180.
constexpr double Degrees(double rad) noexcept { return rad * 180 / kPI; }

}  // namespace krv
