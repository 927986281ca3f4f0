// The library's own resources, found relative to the library file itself.
#ifndef SOLVANE_SRC_OS_BUNDLE_H_
#define SOLVANE_SRC_OS_BUNDLE_H_

#include <filesystem>
#include <optional>
#include <string_view>

namespace solvane::platform {

// Returns a path, no URL (the name is the design's).
//
// The resource `name`.`extension` of the library that holds the object at
// `anchor` (`name` alone when `extension` is empty, as for the tz database's
// "backward"), or nullopt when it is missing or not a regular file.
//
// A shared library looks in the data directory that the install layout puts
// beside it (lib/ -> share/solvane/), both in the build tree and wherever it
// was installed, going up from the library file's real path (symbolic links
// in the path and the file's own links followed); only if the library file
// cannot be located does it fall back to the data directory fixed at build
// time. A static library, which has no file of its own, uses that fixed
// directory; only programs built in the library's own build tree then try
// the build tree's. The current directory and the environment play no part.
[[nodiscard]] std::optional<std::filesystem::path> URLForResource(
    const void* anchor, std::string_view name, std::string_view extension) noexcept;

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_OS_BUNDLE_H_
