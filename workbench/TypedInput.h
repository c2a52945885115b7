// workbench/TypedInput.h: what the host makes of a text a user types into a cell.
#pragma once

#include <string_view>

#include "runtime/Value.h"

namespace krv::workbench {

/// The value of a typed text: a number ("12", " -1.5e3 ") → Double; a date "yyyy/m/d" or
/// "yyyy/m/d h:mm:ss" → Date; TRUE/FALSE in any case → Boolean; "" → Empty; anything else
/// stays text. Example: "2024/1/31" → Date 45322; "0012" → 12; "1,000" → text.
krv::Value ParseTypedInput(std::string_view text);

}  // namespace krv::workbench
