#include "archive/JobArchive.h"

#include <string>

#include "runtime/Errors.h"

namespace krv::archive {
namespace {

// What the workbook events reach while the job archive is not installed.
class UnavailableJobArchive final : public JobArchive {
 public:
  void FillJobList() override { Unavailable(); }
  void SaveJobToDatabase(bool& /*ok*/) override { Unavailable(); }

 private:
  [[noreturn]] static void Unavailable() {
    throw krv::RuntimeError(krv::err::kObjectNotSet, std::string(kJobArchiveUnavailable));
  }
};

UnavailableJobArchive unavailable_archive;
// The binding of the archive service, set by the job archive (or a test), not module state:
// the end-of-program reset leaves it, as it leaves the host's callbacks.
JobArchive* installed_archive = nullptr;

}  // namespace

JobArchive& InstalledJobArchive() noexcept {
  return installed_archive ? *installed_archive : unavailable_archive;
}

JobArchive* InstallJobArchive(JobArchive* archive) noexcept {
  JobArchive* before = installed_archive;
  installed_archive = archive;
  return before;
}

}  // namespace krv::archive
