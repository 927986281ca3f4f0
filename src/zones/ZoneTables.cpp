/*
 * Locates a tz table file, loads its text and cuts that text into lines and fields. tzTableFile
 * chooses the path and tableText reads it up to the size cap. The splitting functions copy
 * nothing: their views and offsets refer to the caller's text, which must outlive them.
 */
#include "zones/ZoneTables.h"

#include <cstring>
#include <string>
#include <system_error>

#include "os/Bundle.h"
#include "os/Text.h"
#include "solvane/NSTimeZone+QVCLLocation.h"
#include "time/ZoneInfo.h"

namespace solvane::detail {

namespace {

// The library's own object by whose address it finds its resources: an
// object of the anchor type that lives in this library's file.
constexpr QVNSTimeZoneCLLocationCategoryFinder kResourceAnchor{};

}  // namespace

Field nextField(std::string_view line, std::string_view separators) noexcept {
  std::size_t at = std::string_view::npos;
  if (separators.size() == 1) {
    // The .tab tables: memchr is the fast path of the one-zone lookup.
    const void* found = std::memchr(line.data(), separators.front(), line.size());
    if (found) at = static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
  } else {
    at = line.find_first_of(separators);
  }
  if (at == std::string_view::npos) return {line, std::nullopt};
  // "JP\t+35" gives "JP" and rest "+35"; "JP\t" gives an empty rest, not nullopt, so one more,
  // empty field follows.
  return {line.substr(0, at), line.substr(at + 1)};
}

std::size_t findBytes(std::string_view text, std::string_view needle, std::size_t from) noexcept {
  // Past the end, the size subtraction below would wrap around; `from` equal to the size is still
  // valid.
  if (from > text.size()) return std::string_view::npos;
  const void* found =
      ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  if (!found) return std::string_view::npos;
  // Counted from the start of `text`, not from `from`, so forEachLineHolding can search back from
  // it for the line's start.
  return static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

std::string_view lineAt(std::string_view text, std::size_t start) noexcept {
  // `start` may equal the size, giving an empty line, but must not exceed it.
  const void* newline = std::memchr(text.data() + start, '\n', text.size() - start);
  const std::size_t end =
      newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data())
              : text.size();
  return text.substr(start, end - start);
}

std::optional<std::filesystem::path> ownResourceFile(std::string_view name,
                                                     std::string_view extension) noexcept {
  return platform::URLForResource(&kResourceAnchor, name, extension);
}

std::optional<std::filesystem::path> tzTableFile(std::string_view name,
                                                 std::string_view extension) noexcept {
#ifdef SOLVANE_SYSTEM_TZDATA
  if (extension == "tab") {
    // Building the path can throw, which would terminate the process if it left this noexcept
    // function.
    try {
      std::filesystem::path file = platform::zoneinfoDirectory();
      file /= std::string(name).append(".").append(extension);
      std::error_code error;
      if (std::filesystem::is_regular_file(file, error)) return file;
    } catch (...) {
    }
    // A missing .tab table does not fall back to the library's own resource.
    return std::nullopt;
  }
#endif
  return ownResourceFile(name, extension);
}

std::optional<std::string> tableText(const std::filesystem::path& file) {
  return platform::stringWithContentsOfFile(file, kMaxZoneTableBytes);
}

}  // namespace solvane::detail
