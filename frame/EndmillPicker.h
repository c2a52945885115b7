// frame/EndmillPicker.h: what the end-mill launcher of the generation sheets uses of the
// machining database: fill the end-mill form's lists, and the form itself.
//
// The machining database implements this interface and installs it when the library loads;
// the launcher reaches it only through InstalledEndmillPicker(). While none is installed,
// both operations raise 91 "エンドミルのデータベース機能は利用できません。", which ends the
// calling command quietly. Tests install a double.
//
//   frame::InstalledEndmillPicker().InitEndmillForm();
//   const krv::ObjectRef form = frame::InstalledEndmillPicker().EndmillForm();
#pragma once

#include <string_view>

#include "runtime/Value.h"

namespace krv::frame {

class EndmillPicker {
 public:
  virtual ~EndmillPicker() = default;

  /// Fills every list of the end-mill form's default instance (creating it on first use)
  /// from the settings database and the workbook, without showing the form. A database error
  /// is shown and printed by the operation itself, which then returns normally.
  virtual void InitEndmillForm() = 0;

  /// The default instance of the end-mill form (registry form 7), created on first use; the
  /// launcher presets its ComboBox1 and shows it modeless.
  virtual krv::ObjectRef EndmillForm() = 0;
};

/// The installed service, or the stand-in that raises 91 for every operation.
EndmillPicker& InstalledEndmillPicker() noexcept;

/// Installs `picker` (not owned: it must stay alive while installed) and returns the one
/// installed before (nullptr for the stand-in). nullptr restores the stand-in.
EndmillPicker* InstallEndmillPicker(EndmillPicker* picker) noexcept;

/// The description of the 91 raised while no end-mill service is installed.
inline constexpr std::string_view kEndmillPickerUnavailable =
    "エンドミルのデータベース機能は利用できません。";

}  // namespace krv::frame
