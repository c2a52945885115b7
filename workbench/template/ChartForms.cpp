// The chart zoom form and the axis-alignment form.
#include "workbench/template/ChartForms.h"

#include "host/Form.h"

namespace krv::workbench::layout {

// Builds a fresh definition on each call and returns it by value, so a caller can change its copy
// without affecting later calls.
FormDefinition ChartZoomFormDefinition() {
  using host::ControlKind;
  // The opened_by field holds the macro name as text only; nothing in this function runs or checks
  // it.
  FormDefinition form{.number = 1, .name = "ChartZoomForm", .caption = "グラフ拡大・移動",
                      .opened_by = "macro ChartAxisTools.ShowChart1Zoom"};
  // Each label comes directly before the control it describes. The text box and the two combo
  // boxes get no caption, and the combo lists are not filled here, so those fields keep the
  // defaults of their designated initializers.
  form.controls = {
      {.name = "Label1", .kind = ControlKind::Label, .caption = "グラフ"},
      {.name = "TextBox1", .kind = ControlKind::TextBox},
      {.name = "Label2", .kind = ControlKind::Label, .caption = "移動量"},
      {.name = "ComboBox1", .kind = ControlKind::ComboBox},
      {.name = "Label3", .kind = ControlKind::Label, .caption = "拡大縮小量"},
      {.name = "ComboBox2", .kind = ControlKind::ComboBox},
      {.name = "CommandButton1", .kind = ControlKind::CommandButton, .caption = "↑"},
      {.name = "CommandButton2", .kind = ControlKind::CommandButton, .caption = "↓"},
      {.name = "CommandButton3", .kind = ControlKind::CommandButton, .caption = "→"},
      {.name = "CommandButton4", .kind = ControlKind::CommandButton, .caption = "←"},
      {.name = "CommandButton5", .kind = ControlKind::CommandButton, .caption = "拡大"},
      {.name = "CommandButton6", .kind = ControlKind::CommandButton, .caption = "縮小"},
  };
  return form;
}

// Same pattern as the zoom form: the function returns a new value and has no side effects on the
// workbook.
FormDefinition AxisAlignFormDefinition() {
  using host::ControlKind;
  FormDefinition form{.number = 6, .name = "AxisAlignForm", .caption = "グラフ軸の調整",
                      .opened_by = "macro ProfileModificationSheet.OpenProfileAxisForm"};
  // The four label and text-box pairs come first, ordered horizontal maximum, horizontal minimum,
  // vertical maximum, vertical minimum. CommandButton2 is the only button without a caption here,
  // so its caption keeps the field's default.
  form.controls = {
      {.name = "Label1", .kind = ControlKind::Label, .caption = "横軸 最大値"},
      {.name = "TextBox1", .kind = ControlKind::TextBox},
      {.name = "Label2", .kind = ControlKind::Label, .caption = "横軸 最小値"},
      {.name = "TextBox2", .kind = ControlKind::TextBox},
      {.name = "Label3", .kind = ControlKind::Label, .caption = "縦軸 最大値"},
      {.name = "TextBox3", .kind = ControlKind::TextBox},
      {.name = "Label4", .kind = ControlKind::Label, .caption = "縦軸 最小値"},
      {.name = "TextBox4", .kind = ControlKind::TextBox},
      {.name = "CommandButton1", .kind = ControlKind::CommandButton, .caption = "設定"},
      {.name = "CommandButton2", .kind = ControlKind::CommandButton},
  };
  return form;
}

}  // namespace krv::workbench::layout
