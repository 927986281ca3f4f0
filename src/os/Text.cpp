#include "os/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include <utf8.h>

#include "os/DecimalNumber.h"
#include "os/EmbeddedFiles.h"

namespace solvane::platform {

bool isASCII(std::string_view text) noexcept {
  // Eight bytes at a time: any byte with its top bit set is not ASCII.
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t bits = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    bits |= word;
  }
  for (; n > 0; ++p, --n) bits |= static_cast<unsigned char>(*p);
  return (bits & 0x8080808080808080ULL) == 0;
}

bool isValidUTF8(std::string_view text) noexcept {
  // The well-formed byte sequences of the Unicode Standard's Table 3-7 (no overlong
  // form, no surrogate, nothing past U+10FFFF), as utf8::is_valid takes
  // them; the ASCII between them eight bytes at a time, so that the tables'
  // text, ASCII but for a few names, costs about a cycle a word.
  if (isASCII(text)) return true;  // a name, mostly
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  while (p != end) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ULL) break;
      p += 8;
    }
    if (p == end) break;
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    // The sequence's length, and the range of its second byte.
    std::ptrdiff_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - p < length || p[1] < low || p[1] > high) return false;
    for (std::ptrdiff_t i = 2; i < length; ++i) {
      if (!continuation(p[i])) return false;
    }
    p += length;
  }
  return true;
}

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> contentsOfFile(const std::filesystem::path& file, std::size_t maxBytes) {
  FileReadFault fault;
  return contentsOfFile(file, maxBytes, fault);
}

std::optional<std::string> contentsOfFile(const std::filesystem::path& file, std::size_t maxBytes,
                                          FileReadFault& fault) {
  fault = FileReadFault::missing;
  if (file.native().find('\0') != std::string::npos) return std::nullopt;
#ifdef SOLVANE_EMBEDDED_FILES
  const std::optional<std::string_view> embedded = embeddedFile(file.native());
  if (!embedded || embedded->size() > maxBytes) return std::nullopt;
  return std::string(*embedded);
#else
  // O_NONBLOCK so that opening a FIFO without a writer returns at once; the
  // fstat below then refuses it.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) fault = FileReadFault::unreadable;
    return std::nullopt;
  }
  fault = FileReadFault::unreadable;
  struct stat info;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  fault = FileReadFault::tooLarge;
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) return std::nullopt;

  // st_size is a hint only (files under /proc report 0, /proc/self/pagemap
  // reads on for gigabytes): read to the end, never holding more than
  // maxBytes. The size it gives is read straight into the string, so that
  // the bytes are written once, into the pages that keep them; what lies
  // beyond it comes through a small buffer, which leaves unread capacity
  // untouched, and the growth is capped too.
  std::string contents(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t size = 0;
  while (size < contents.size()) {
    const ssize_t got = ::read(fd.get(), contents.data() + size, contents.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      fault = FileReadFault::unreadable;
      return std::nullopt;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  if (size < contents.size()) {
    contents.resize(size);
    return contents;
  }
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      fault = FileReadFault::unreadable;
      return std::nullopt;
    }
    if (got == 0) break;
    const auto count = static_cast<std::size_t>(got);
    if (count > maxBytes - contents.size()) return std::nullopt;
    if (contents.size() + count > contents.capacity()) {
      contents.reserve(
          std::min(std::max(contents.capacity() * 2, contents.size() + count), maxBytes));
    }
    contents.append(chunk, count);
  }
  return contents;
#endif
}

std::optional<std::string> stringWithContentsOfFile(const std::filesystem::path& file,
                                                    std::size_t maxBytes) {
  std::optional<std::string> contents = contentsOfFile(file, maxBytes);
  if (!contents || !isValidUTF8(*contents)) return std::nullopt;
  return contents;
}

std::u16string utf16FromUTF8(std::string_view text) {
  std::u16string result;
  result.reserve(text.size());
  utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(result));
  return result;
}

namespace {

template <class CharT>
bool isDigit(CharT c) noexcept {
  return c >= CharT('0') && c <= CharT('9');
}

template <class CharT>
bool isBlank(CharT c) noexcept {
  return c == CharT(' ') || c == CharT('\t') || c == CharT('\n') || c == CharT('\v') ||
         c == CharT('\f') || c == CharT('\r');
}

// The extent of a decimal number at the start of `text` (sign excluded),
// as positions [0, end), with the power of ten of its leading digit, or
// end 0 when there is none.
struct NumberExtent {
  std::size_t end = 0;
  std::int64_t magnitude = 0;
};

template <class CharT>
NumberExtent scanNumber(std::basic_string_view<CharT> text) noexcept {
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::size_t integerDigits = 0;
  std::size_t significantIntegerDigits = 0;
  for (; i < n && isDigit(text[i]); ++i, ++integerDigits) {
    if (significantIntegerDigits > 0 || text[i] != CharT('0')) ++significantIntegerDigits;
  }
  std::size_t fractionDigits = 0;
  std::size_t leadingFractionZeros = 0;
  bool seenNonZero = significantIntegerDigits > 0;
  if (i < n && text[i] == CharT('.')) {
    ++i;
    for (; i < n && isDigit(text[i]); ++i, ++fractionDigits) {
      if (!seenNonZero) {
        if (text[i] == CharT('0')) {
          ++leadingFractionZeros;
        } else {
          seenNonZero = true;
        }
      }
    }
  }
  if (integerDigits + fractionDigits == 0) return {};

  NumberExtent extent;
  extent.end = i;
  std::int64_t exponent = 0;
  if (i < n && (text[i] == CharT('e') || text[i] == CharT('E'))) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < n && (text[j] == CharT('+') || text[j] == CharT('-'))) {
      negative = text[j] == CharT('-');
      ++j;
    }
    if (j < n && isDigit(text[j])) {
      for (; j < n && isDigit(text[j]); ++j) {
        // Saturate: only the sign and rough size matter beyond this.
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - CharT('0'));
      }
      if (negative) exponent = -exponent;
      extent.end = j;
    }
  }
  const std::int64_t leading =
      significantIntegerDigits > 0
          ? static_cast<std::int64_t>(std::min<std::size_t>(significantIntegerDigits, 100000)) - 1
          : -static_cast<std::int64_t>(std::min<std::size_t>(leadingFractionZeros, 100000)) - 1;
  extent.magnitude = leading + exponent;
  return extent;
}

template <class CharT>
double doubleValueOf(std::basic_string_view<CharT> text) noexcept {
  std::size_t start = 0;
  while (start < text.size() && isBlank(text[start])) ++start;
  bool negative = false;
  if (start < text.size() && (text[start] == CharT('+') || text[start] == CharT('-'))) {
    negative = text[start] == CharT('-');
    ++start;
  }
  text.remove_prefix(start);
  const NumberExtent extent = scanNumber(text);
  if (extent.end == 0) return 0.0;

  double value = 0.0;
  std::from_chars_result parsed{};
  if constexpr (std::is_same_v<CharT, char>) {
    parsed = fromChars(text.data(), text.data() + extent.end, value);
  } else {
    // The number is ASCII; narrow it for from_chars.
    std::string narrow;
    try {
      narrow.resize(extent.end);
    } catch (...) {
      return 0.0;
    }
    std::transform(text.begin(), text.begin() + extent.end, narrow.begin(),
                   [](CharT c) { return static_cast<char>(c); });
    parsed = fromChars(narrow.data(), narrow.data() + narrow.size(), value);
  }
  if (parsed.ec == std::errc::result_out_of_range) {
    value = extent.magnitude >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (parsed.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double doubleValue(std::string_view text) noexcept { return doubleValueOf(text); }
double doubleValue(std::u16string_view text) noexcept { return doubleValueOf(text); }

}  // namespace solvane::platform
