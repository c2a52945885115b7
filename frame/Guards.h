// frame/Guards.h: scope guards for the host switches a command changes: events, screen
// updating, calculation mode and a sheet's protection.
//
// Each guard takes the setting as it finds it, makes its change on the line that declares it,
// and puts back what it found when the scope ends, whichever way it ends: return,
// krv::RuntimeError, krv::ProgramEnd. So a command that fails half way never leaves the
// workbook with events off, the screen frozen, calculation manual or a sheet unprotected.
//
//   void RedrawTrajectory(host::Application& app, host::Worksheet& ws) {
//     const krv::EventsOff events(app);          // restored before the failure is reported:
//     const krv::ScreenUpdatingOff screen(app);  // declare the guards inside the calculation
//     krv::Unprotected unprotected(ws);          // that frame::RunCalculation runs
//     WritePolyline(ws, ...);
//     unprotected.Protect();                     // the routine's own protect at its end
//   }
//
// A guard holds a reference to what it switches: the application or sheet must outlive it
// (keep the WorksheetRef in a local). Destructors never throw: a host error while restoring
// (the sheet was deleted meanwhile) is dropped, because the error already unwinding is the one
// that matters. Guards are neither copied nor moved.
#pragma once

#include <cstdint>
#include <exception>

#include "host/Application.h"
#include "host/Constants.h"
#include "host/Worksheet.h"

namespace krv {

/// Application.EnableEvents := `enabled` for the scope; the value found comes back at its end.
class EventsSwitched {
 public:
  [[nodiscard]] EventsSwitched(host::Application& app, bool enabled)
      : app_(app), found_(app.EnableEvents()) {
    app_.SetEnableEvents(enabled);
  }
  ~EventsSwitched() {
    try {
      app_.SetEnableEvents(found_);
    } catch (const std::exception&) {
      // Restoring cannot report: see the header comment.
    }
  }
  EventsSwitched(const EventsSwitched&) = delete;
  EventsSwitched& operator=(const EventsSwitched&) = delete;

 private:
  host::Application& app_;
  bool found_;
};

/// Events off for the scope (a command writing cells whose change handlers must not run).
class EventsOff : public EventsSwitched {
 public:
  [[nodiscard]] explicit EventsOff(host::Application& app) : EventsSwitched(app, false) {}
};

/// Events on for the scope (a write whose change handlers must run).
class EventsOn : public EventsSwitched {
 public:
  [[nodiscard]] explicit EventsOn(host::Application& app) : EventsSwitched(app, true) {}
};

/// Application.ScreenUpdating := False for the scope.
class ScreenUpdatingOff {
 public:
  [[nodiscard]] explicit ScreenUpdatingOff(host::Application& app)
      : app_(app), found_(app.ScreenUpdating()) {
    app_.SetScreenUpdating(false);
  }
  ~ScreenUpdatingOff() {
    try {
      app_.SetScreenUpdating(found_);
    } catch (const std::exception&) {
    }
  }
  ScreenUpdatingOff(const ScreenUpdatingOff&) = delete;
  ScreenUpdatingOff& operator=(const ScreenUpdatingOff&) = delete;

 private:
  host::Application& app_;
  bool found_;
};

/// Application.Calculation := manual for the scope. The mode found comes back at the end;
/// when that is automatic the host recalculates then, as switching back always does.
class CalculationManual {
 public:
  [[nodiscard]] explicit CalculationManual(host::Application& app)
      : app_(app), found_(app.Calculation()) {
    app_.SetCalculation(host::xlCalculationManual);
  }
  ~CalculationManual() {
    try {
      if (app_.Calculation() != found_) app_.SetCalculation(found_);
    } catch (const std::exception&) {
    }
  }
  CalculationManual(const CalculationManual&) = delete;
  CalculationManual& operator=(const CalculationManual&) = delete;

 private:
  host::Application& app_;
  int32_t found_;
};

/// The sheet unprotected for the scope. At the end the sheet gets back the protection it had
/// (protected with the options it had, or unprotected), unless Protect() ended the guard first.
class Unprotected {
 public:
  [[nodiscard]] explicit Unprotected(host::Worksheet& ws)
      : ws_(ws), found_protected_(ws.ProtectContents()), found_options_(ws.Protection()) {
    ws_.Unprotect();
  }
  ~Unprotected() {
    if (!armed_) return;
    try {
      if (found_protected_) {
        ws_.Protect(found_options_);
      } else if (ws_.ProtectContents()) {
        ws_.Unprotect();
      }
    } catch (const std::exception&) {
    }
  }
  Unprotected(const Unprotected&) = delete;
  Unprotected& operator=(const Unprotected&) = delete;

  /// The routine's own protect at the end of its work: protects the sheet with `options`
  /// (none: no permissions, no password) and ends the guard. A host error here reaches the
  /// caller, and the guard then still restores what it found.
  void Protect(const host::ProtectionOptions& options = {}) {
    ws_.Protect(options);
    armed_ = false;
  }

 private:
  host::Worksheet& ws_;
  bool found_protected_;
  host::ProtectionOptions found_options_;
  bool armed_ = true;
};

}  // namespace krv
