// Symbol visibility for libsolvane. The shared library is built with hidden
// visibility and a version script (cmake/solvane.map) that lets out only
// names in namespace solvane and the two version symbols; SOLVANE_API marks
// what it exports. A program that includes these headers needs nothing
// defined: the marks are the same for the library and its users, shared or
// static.
#ifndef SOLVANE_EXPORT_H_
#define SOLVANE_EXPORT_H_

#if defined(__GNUC__) || defined(__clang__)
#define SOLVANE_API __attribute__((visibility("default")))
// A member of an exported class that only the library itself calls: it stays
// out of the shared library's symbol table.
#define SOLVANE_LOCAL __attribute__((visibility("hidden")))
#else
#define SOLVANE_API
#define SOLVANE_LOCAL
#endif

#endif  // SOLVANE_EXPORT_H_
