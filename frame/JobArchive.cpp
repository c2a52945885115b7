#include "frame/JobArchive.h"

#include "frame/ServiceSlot.h"

namespace krv::frame {
namespace {

// What the workbook events reach while the job archive is not installed.
class UnavailableJobArchive final : public JobArchive {
 public:
  void FillJobList() override { Unavailable(); }
  void SaveJobToDatabase(bool& /*ok*/) override { Unavailable(); }

 private:
  [[noreturn]] static void Unavailable() {
    frame::RaiseServiceUnavailable(kJobArchiveUnavailable);
  }
};

UnavailableJobArchive unavailable_archive;
constinit frame::ServiceSlot<JobArchive> slot{unavailable_archive};

}  // namespace

JobArchive& InstalledJobArchive() noexcept { return slot.Get(); }

JobArchive* InstallJobArchive(JobArchive* archive) noexcept {
  return slot.Install(archive);
}

}  // namespace krv::frame
