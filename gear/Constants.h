// gear/Constants.h: the workbook's own constants, shared by every layer from gear/ up.
//
// PI is the workbook's 15-digit 3.14159265358979, not the nearest double to pi (M_PI is
// 3.141592653589793): every stored job and every sheet result was computed with it, so the
// library keeps it wherever the workbook does.
#pragma once

#include <string_view>

namespace krv {

/// The workbook's PI, 3.14159265358979 (differs from pi by 3.2e-15).
inline constexpr double kPI = 3.14159265358979;

/// Flag texts of the sheets ("present" / "absent"), compared exactly.
inline constexpr std::string_view kYes = "あり";
inline constexpr std::string_view kNo = "なし";

/// The text a cell holds when a quantity is not available; passed through unchanged.
inline constexpr std::string_view kNotAvailable = "N/A";

}  // namespace krv
