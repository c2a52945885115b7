// workbench/demo/EndmillDemo.h: the end-mill form in the demonstration.
#pragma once

#include <string>

namespace krv::workbench {

class Host;

/// The end-mill catalogue as a user reaches it from the zero-E generation sheet: the model
/// cell of the finishing column (C5) selected, the sheet's launcher run
/// (EndmillPickModule.OpenEndmillFormForActiveColumn), the square end mill "SQ-8" of the
/// sample ENDMIL typed into ComboBox1 and loaded with the load button, the finishing slot
/// ("歯面仕上げ") chosen in ComboBox18 and the apply button clicked; the form closed with its
/// close box. ENDMIL must already be in the settings database (the database step makes it).
/// Returns the report block: the form's lists, the loaded values and column C, rows 4 to 7
/// and 30 to 35, as the apply button left them. A box during the step raises ScriptError.
/// Empty when the library has no end-mill form.
std::string PlayEndmillForm(Host& host);

}  // namespace krv::workbench
