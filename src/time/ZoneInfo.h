// The system's zone files: where they are, and which of them cctz may open.
#ifndef SOLVANE_SRC_TIME_ZONEINFO_H_
#define SOLVANE_SRC_TIME_ZONEINFO_H_

#include <cstddef>
#include <filesystem>

namespace solvane::platform {

// Real TZif files are a few KiB; the largest in the tz database is below
// 4 KiB. A file beyond this is not a zone file.
inline constexpr std::size_t kMaxZoneFileBytes = std::size_t{1} << 20;

// The folder that cctz and the C library both read zone names from: $TZDIR
// when it is set and not empty, else /usr/share/zoneinfo.
[[nodiscard]] std::filesystem::path zoneinfoDirectory();

// Whether `file`, symbolic links followed, is a regular file of at most
// kMaxZoneFileBytes: what a file must be before cctz opens it with a blocking
// fopen and reads it whole. The file can still change between this check and
// cctz's open; the check keeps out FIFOs, devices and huge files that are
// there to begin with.
[[nodiscard]] bool isZoneFile(const std::filesystem::path& file) noexcept;

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_TIME_ZONEINFO_H_
