/*
 * Finds the zone folder from the environment, read anew at each call, and checks a path by its
 * size, in the embedded files or through stat, depending on the build.
 */
#include "time/ZoneInfo.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "os/EmbeddedFiles.h"

namespace solvane::platform {

namespace fs = std::filesystem;

fs::path zoneinfoDirectory() {
  // The same rule as cctz's file source and glibc's tzfile reader.
  const char* tzdir = std::getenv("TZDIR");
  return fs::path(tzdir != nullptr && tzdir[0] != '\0' ? tzdir : "/usr/share/zoneinfo");
}

bool isZoneFile(const fs::path& file) noexcept {
  // stat takes a C string that ends at the first NUL, so a path holding one would be checked as
  // its shorter beginning.
  if (file.native().find('\0') != std::string::npos) return false;
#ifdef SOLVANE_EMBEDDED_FILES
  const std::optional<std::string_view> embedded = embeddedFile(file.native());
  return embedded && embedded->size() <= kMaxZoneFileBytes;
#else
  struct stat info;
  return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
         static_cast<std::uintmax_t>(info.st_size) <= kMaxZoneFileBytes;
#endif
}

}  // namespace solvane::platform
