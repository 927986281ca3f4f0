// Text services: reading a UTF-8 file, UTF-16 positions and decimal reading.
#ifndef SOLVANE_SRC_OS_TEXT_H_
#define SOLVANE_SRC_OS_TEXT_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace solvane::platform {

[[nodiscard]] bool isASCII(std::string_view text) noexcept;
[[nodiscard]] bool isValidUTF8(std::string_view text) noexcept;

// The bytes of a regular file, read to its end: the one reader of every file
// the library reads, each use with a cap suited to what the file holds.
// nullopt when the file is missing, cannot be read, is not a regular file (a
// FIFO or a device is never opened for reading, so the caller never blocks
// on one), when its path holds a NUL byte (the C library would read the
// path cut at it), and when it holds more than `maxBytes` bytes. The size
// is checked by fstat and again while reading, since files under /proc
// report 0 and then read on; the buffer never grows past `maxBytes`.
[[nodiscard]] std::optional<std::string> contentsOfFile(const std::filesystem::path& file,
                                                        std::size_t maxBytes);

// Why contentsOfFile gave nullopt, for the tables whose callers say why.
enum class FileReadFault {
  missing,     // no such file, or a path with a NUL byte
  unreadable,  // it cannot be opened or read, or is not a regular file
  tooLarge,    // more than maxBytes
};

// contentsOfFile, and when it gives nullopt, why in `fault`.
[[nodiscard]] std::optional<std::string> contentsOfFile(const std::filesystem::path& file,
                                                        std::size_t maxBytes, FileReadFault& fault);

// The file's contents as text: nullopt as above, and when they are not valid
// UTF-8.
[[nodiscard]] std::optional<std::string> stringWithContentsOfFile(const std::filesystem::path& file,
                                                                  std::size_t maxBytes);

// `text`, which must be valid UTF-8, in UTF-16 code units.
[[nodiscard]] std::u16string utf16FromUTF8(std::string_view text);

// The leading decimal number of `text` after leading blanks: an optional
// sign, digits with an optional fraction, an optional exponent. 0.0 when the
// text starts with no number; +-infinity or +-0.0 when the number lies
// beyond the range of a double. Independent of the C locale.
[[nodiscard]] double doubleValue(std::string_view text) noexcept;
[[nodiscard]] double doubleValue(std::u16string_view text) noexcept;

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_OS_TEXT_H_
