// frame/RegistryNumbers.h: the numbers of the object registry (frame/Registry.h): the
// project's forms (0..7), the database provider's catalogue and table objects (8, 9) and the
// project's classes (10..17). The host creates an object by its number (callback 6), so the
// numbers are part of the library's ABI (library/Abi.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace krv::frame {

enum RegistryNumber : int32_t {
  kNcOutputForm = 0,
  kChartZoomForm = 1,
  kCalendarForm = 2,
  kStockAllowanceForm = 3,
  kRackProfileForm = 4,
  kDatabaseSetupForm = 5,
  kAxisAlignForm = 6,
  kEndmillForm = 7,
  kProviderCatalog = 8,
  kProviderTable = 9,
  kGearGeometry = 10,
  kHobProfile = 11,
  kProcessConditions = 12,
  kDiskToolSpec = 13,
  kToolShape = 14,
  kToolPositionResult = 15,
  kFlankModification = 16,
  kCrowningArc = 17,
};

constexpr bool IsForm(int32_t n) noexcept { return n >= kNcOutputForm && n <= kEndmillForm; }
constexpr bool IsClass(int32_t n) noexcept { return n >= kGearGeometry && n <= kCrowningArc; }
/// Library objects of the provider: the host object itself is the instance; no record.
constexpr bool IsLibraryObject(int32_t n) noexcept {
  return n == kProviderCatalog || n == kProviderTable;
}

/// The class of each class number, in number order: the host creates an instance by running
/// the export `<name>_Initialize` on it and ends it with `<name>_Terminate`.
inline constexpr std::array<std::string_view, 8> kClassNames = {
    "GearGeometry",  "HobProfile",         "ProcessConditions", "DiskToolSpec",
    "ToolShape",     "ToolPositionResult", "FlankModification", "CrowningArc",
};
static_assert(kCrowningArc - kGearGeometry + 1 == kClassNames.size());
/// The class name of class number n (IsClass(n)).
constexpr std::string_view ClassName(int32_t n) noexcept {
  return kClassNames[static_cast<std::size_t>(n - kGearGeometry)];
}

}  // namespace krv::frame
