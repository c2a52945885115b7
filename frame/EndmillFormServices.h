// frame/EndmillFormServices.h: the end-mill list form of the machining-database subsystem, as
// the generation sheets' end-mill preset calls it without depending on that subsystem.
//
// The machining-database subsystem implements this interface and installs it when its modules
// are initialised. While none is installed, every operation raises 91 "エンドミルの選択機能は
// 利用できません。", which ends the calling command quietly. Tests install a double.
//
//   frame::EndmillFormServices& forms = frame::InstalledEndmillFormServices();
//   forms.InitEndmillForm();                       // lists and filters, not shown
//   forms.EndmillForm()->Controls("ComboBox1")->SetValue(model);
//   forms.EndmillForm()->Show(0);                  // modeless
#pragma once

#include <string_view>

#include "host/Fwd.h"

namespace krv::frame {

class EndmillFormServices {
 public:
  virtual ~EndmillFormServices() = default;

  /// Fills the lists and filters of EndmillForm from the settings database and its tool slots
  /// by the code name of the active sheet, without showing the form. A database error is shown
  /// by its own handler, after which the caller goes on.
  virtual void InitEndmillForm() = 0;

  /// The form's default instance, created on first use.
  virtual host::FormRef EndmillForm() = 0;
};

/// The installed services, or the stand-in that raises 91 for every operation.
EndmillFormServices& InstalledEndmillFormServices() noexcept;

/// Installs `services` (not owned: it must stay alive while installed) and returns the ones
/// installed before (nullptr for the stand-in). nullptr restores the stand-in.
EndmillFormServices* InstallEndmillFormServices(EndmillFormServices* services) noexcept;

/// The description of the 91 raised while no end-mill form is installed.
inline constexpr std::string_view kEndmillFormUnavailable = "エンドミルの選択機能は利用できません。";

}  // namespace krv::frame
