// Files compiled into the program, for a build with no file system to read
// them from (SOLVANE_EMBEDDED_FILES: the WebAssembly module, whose host may
// be a page). There the one file reader (contentsOfFile) and the checks made
// before reading (isZoneFile, the resource lookup) consult these files only.
#ifndef SOLVANE_SRC_OS_EMBEDDEDFILES_H_
#define SOLVANE_SRC_OS_EMBEDDEDFILES_H_

#include <optional>
#include <string_view>

namespace solvane::platform {

// The bytes of the embedded file at `path`, the absolute path the library
// forms for it (a zone's file below the zoneinfo folder, a table in the
// resource folder), or nullopt when none is embedded there. The bytes are
// constant and live as long as the program. Defined by the program that
// embeds the files (js/embedded_files.py writes it).
[[nodiscard]] std::optional<std::string_view> embeddedFile(std::string_view path) noexcept;

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_OS_EMBEDDEDFILES_H_
