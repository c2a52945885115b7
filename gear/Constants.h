// gear/Constants.h: the workbook's own constants, shared by every layer from gear/ up. The
// workbook's PI and the degree conversions are the frame's (frame/Angles.h), included here.
#pragma once

#include <string_view>

#include "frame/Angles.h"

namespace krv {

/// Flag texts of the sheets ("present" / "absent"), compared exactly.
inline constexpr std::string_view kYes = "あり";
inline constexpr std::string_view kNo = "なし";

/// The text a cell holds when a quantity is not available; passed through unchanged.
inline constexpr std::string_view kNotAvailable = "N/A";

}  // namespace krv
