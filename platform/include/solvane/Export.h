// Symbol visibility for libsolvane. The library is built with hidden
// visibility; SOLVANE_API marks what it exports.
#ifndef SOLVANE_EXPORT_H_
#define SOLVANE_EXPORT_H_

#if defined(__GNUC__) || defined(__clang__)
#define SOLVANE_API __attribute__((visibility("default")))
#else
#define SOLVANE_API
#endif

#endif  // SOLVANE_EXPORT_H_
