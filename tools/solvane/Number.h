// Numbers as the command reads them from its arguments: decimals and the
// integers of the options that count (--days, --count, --limit, --year).
// The command's one reader of each: a coordinate is the library's to read
// (coordinateFromString), and the library's own decimal reader stays inside
// it, for the command sees only the public API and a number reader is no
// service of the library's that its bindings would carry.
#ifndef SOLVANE_TOOLS_NUMBER_H_
#define SOLVANE_TOOLS_NUMBER_H_

#include <optional>
#include <string_view>

namespace solvane::cli {

// `text` whole as a finite decimal number, as std::from_chars reads one:
// an optional '-', digits with at most one '.', at least one digit, and,
// where `exponent` allows it, e or E with a signed or unsigned integer. No
// blanks, no '+', no "inf" or "nan", no hexadecimal. The value is the
// nearest double (strtod's correct rounding, in the "C" locale the command
// never leaves). nullopt for anything else and for a value beyond a double.
std::optional<double> parseDecimal(std::string_view text, bool exponent = true);

// `text` whole as a decimal integer from `least` to `most`: an optional '-'
// and digits, as std::from_chars reads one. No blanks and no '+'. nullopt for
// anything else and for a value outside [least, most].
std::optional<long long> parseInteger(std::string_view text, long long least,
                                      long long most) noexcept;

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_NUMBER_H_
