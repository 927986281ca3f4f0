// Symbol visibility for libsolvane. The library is built with hidden
// visibility; SOLVANE_API marks what it exports.
#ifndef SOLVANE_EXPORT_H_
#define SOLVANE_EXPORT_H_

#if defined(__GNUC__) || defined(__clang__)
#define SOLVANE_API __attribute__((visibility("default")))
// A member of an exported class that only the library itself calls.
#define SOLVANE_LOCAL __attribute__((visibility("hidden")))
#else
#define SOLVANE_API
#define SOLVANE_LOCAL
#endif

#endif  // SOLVANE_EXPORT_H_
