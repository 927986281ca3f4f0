// cctz's zone files from the bytes compiled into the module
// (src/os/EmbeddedFiles.h), in place of its default source, which opens
// $TZDIR/NAME with fopen: the module has no file system, and a zone is read
// when it is first asked for, from memory, without a copy.
#include <cctz/zone_info_source.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/EmbeddedFiles.h"
#include "time/ZoneInfo.h"

namespace {

// One zone file's bytes, read as fread and fseek read a file.
class EmbeddedZoneSource final : public cctz::ZoneInfoSource {
 public:
  explicit EmbeddedZoneSource(std::string_view bytes) noexcept : bytes_(bytes) {}

  std::size_t Read(void* ptr, std::size_t size) override {
    const std::size_t count = std::min(size, bytes_.size() - at_);
    std::memcpy(ptr, bytes_.data() + at_, count);
    at_ += count;
    return count;
  }

  int Skip(std::size_t offset) override {
    if (offset > bytes_.size() - at_) return -1;
    at_ += offset;
    return 0;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The zone `name`'s file below the zoneinfo folder, or nullptr: the same
// path the library checks (platform::isZoneFile) before it asks cctz.
std::unique_ptr<cctz::ZoneInfoSource> embeddedZone(
    const std::string& name,
    const std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string&)>&) {
  const std::string path = (solvane::platform::zoneinfoDirectory() / name).native();
  const std::optional<std::string_view> bytes = solvane::platform::embeddedFile(path);
  if (!bytes) return nullptr;
  return std::make_unique<EmbeddedZoneSource>(*bytes);
}

}  // namespace

namespace cctz_extension {

// Replaces cctz's weak default (third_party/cctz/src/zone_info_source.cc).
ZoneInfoSourceFactory zone_info_source_factory = embeddedZone;

}  // namespace cctz_extension
