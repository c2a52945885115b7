// frame/JobArchive.h: the job-archive operations that the workbook's own events call: the
// refresh of the saved-job list and the save of the open job to the machining-data database.
//
// The job archive implements this interface and installs it when its modules are initialised;
// the workbook events reach it only through InstalledJobArchive(). While none is installed,
// every operation raises 91 "ジョブの保管機能は利用できません。", which ends the calling event
// quietly. Tests install a double.
//
//   struct Archive final : frame::JobArchive { ... };
//   Archive the_archive;
//   frame::InstallJobArchive(&the_archive);   // at binding; InstallJobArchive(nullptr) after
#pragma once

#include <string_view>

namespace krv::frame {

class JobArchive {
 public:
  virtual ~JobArchive() = default;

  /// Rebuilds the saved-job list on wsJobList from the job table of the machining-data
  /// database. Reports an empty database, a missing table and its other failures in its own
  /// message boxes; returns nothing the caller relies on.
  virtual void FillJobList() = 0;

  /// Saves the open job as one row of the job table. The caller sets `ok` to true first.
  /// `ok` becomes false when the save is refused (the stored row is missing, the stored update
  /// time differs from the job sheet's) and when the database work fails; the save has then
  /// told the user why. It stays true when the job was saved and when the user answered No to
  /// the change warning (nothing saved, no failure). An error raised before the save's
  /// transaction (reading the job, the database checks) is not handled there and reaches the
  /// caller.
  virtual void SaveJobToDatabase(bool& ok) = 0;
};

/// The installed archive, or the stand-in that raises 91 for every operation.
JobArchive& InstalledJobArchive() noexcept;

/// Installs `archive` (not owned: it must stay alive while installed) and returns the archive
/// installed before (nullptr for the stand-in). nullptr restores the stand-in.
JobArchive* InstallJobArchive(JobArchive* archive) noexcept;

/// The description of the 91 raised while no archive is installed.
inline constexpr std::string_view kJobArchiveUnavailable = "ジョブの保管機能は利用できません。";

}  // namespace krv::frame
