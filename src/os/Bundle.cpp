#include "os/Bundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "os/EmbeddedFiles.h"
#include "os/Text.h"

namespace solvane::platform {

namespace fs = std::filesystem;

namespace {

#ifndef SOLVANE_STATIC_LIBRARY

// A line of /proc/self/maps is about 100 bytes; even a sanitized process
// with tens of thousands of mappings stays far below this.
constexpr std::size_t kMaxMapsBytes = std::size_t{64} << 20;

// The file mapped at `address`, from the kernel's list of this process's
// mappings, which always gives absolute paths.
std::optional<fs::path> mappedFileContaining(const void* address) {
  const std::optional<std::string> maps = contentsOfFile("/proc/self/maps", kMaxMapsBytes);
  if (!maps) return std::nullopt;
  const auto target = reinterpret_cast<std::uintptr_t>(address);
  std::string_view rest = *maps;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

    // "start-end perms offset dev inode   path"
    std::uintptr_t low = 0, high = 0;
    auto parsed = std::from_chars(line.data(), line.data() + line.size(), low, 16);
    if (parsed.ec != std::errc() || parsed.ptr == line.data() + line.size() || *parsed.ptr != '-')
      continue;
    parsed = std::from_chars(parsed.ptr + 1, line.data() + line.size(), high, 16);
    if (parsed.ec != std::errc() || target < low || target >= high) continue;
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return fs::path(line.substr(slash));
  }
  return std::nullopt;
}

std::optional<fs::path> libraryFile(const void* anchor) {
  Dl_info info;
  if (::dladdr(anchor, &info) != 0 && info.dli_fname && info.dli_fname[0] == '/') {
    return fs::path(info.dli_fname);
  }
  // The loader records the name it was given, which is relative when
  // LD_LIBRARY_PATH holds a relative folder.
  return mappedFileContaining(anchor);
}

std::vector<fs::path> resourceDirectories(const void* anchor) {
  if (std::optional<fs::path> library = libraryFile(anchor)) {
    // The file itself, links followed, before going up to its data: on a
    // merged-/usr system the loader maps /lib/x86_64-linux-gnu/libsolvane.so.1,
    // whose "../../share/solvane" would be /share/solvane, not the
    // /usr/share/solvane installed beside the real /usr/lib file.
    std::error_code error;
    fs::path real = fs::canonical(*library, error);
    if (error) real = std::move(*library);
    return {(real.parent_path() / SOLVANE_RESOURCE_DIR_FROM_LIB).lexically_normal()};
  }
  return {fs::path(SOLVANE_INSTALLED_RESOURCE_DIR)};
}

#else

}  // namespace

// Defined only in programs built in the library's own build tree (CMake
// compiles it into every target that links the library through its build
// interface), so that an installed static library never looks in the build
// tree it came from. Weak: null in every other program.
[[gnu::weak]] extern const char* const kBuildTreeResourceDirectory;

namespace {

std::vector<fs::path> resourceDirectories(const void*) {
  std::vector<fs::path> directories{fs::path(SOLVANE_INSTALLED_RESOURCE_DIR)};
  if (&kBuildTreeResourceDirectory != nullptr) {
    directories.emplace_back(kBuildTreeResourceDirectory);
  }
  return directories;
}

#endif

bool isRegularFile(const fs::path& file) noexcept {
#ifdef SOLVANE_EMBEDDED_FILES
  return embeddedFile(file.native()).has_value();
#else
  struct stat info;
  return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

}  // namespace

std::optional<fs::path> URLForResource(const void* anchor, std::string_view name,
                                       std::string_view extension) noexcept {
  try {
    // Where the library lies does not change while it is loaded. Leaked, as
    // a caller may still be looking when the process exits.
    static const std::vector<fs::path>* const directories =
        new std::vector<fs::path>(resourceDirectories(anchor));
    std::string fileName;
    fileName.reserve(name.size() + 1 + extension.size());
    fileName.append(name);
    if (!extension.empty()) fileName.append(".").append(extension);
    for (const fs::path& directory : *directories) {
      fs::path file = directory / fileName;
      if (isRegularFile(file)) return file;
    }
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace solvane::platform
