// tests/support/PostSettings.h: a settings database as the program's own set-up makes it.
#pragma once

#include <filesystem>
#include <functional>

#include "provider/Provider.h"

namespace krv::test {

/// A new settings database at `file` (an old one removed) with the post-processor table and
/// its two master rows, made by the set-up commands. `run` calls one export of the library and
/// answers the OK box it shows.
inline void MakePostSettings(const std::filesystem::path& file,
                             const std::function<void(const char* export_name)>& run) {
  std::filesystem::remove(file);
  provider::CreateEmptyDatabase(file);
  for (const char* setup :
       {"DbSetup_CreatePostTable", "DbSetup_AddFanucMasterPost", "DbSetup_AddMeldasMasterPost"})
    run(setup);
}

}  // namespace krv::test
