// Version of libsolvane, as data for whoever links it. Both values come from
// the version in CMakeLists.txt's project() call, the one place it is
// written; they are constants initialised at build time, so reading them
// runs no code and is safe from any thread at any time.
#ifndef SOLVANE_SOLVANE_VERS_H_
#define SOLVANE_SOLVANE_VERS_H_

#include "solvane/Export.h"

// "@(#)PROGRAM:Solvane  PROJECT:Solvane-1\n" for version 1.x: a what(1)
// marker naming the project and its major version, NUL-terminated.
extern "C" SOLVANE_API const unsigned char SolvaneVersionString[];
// The major and minor version as a number: 1.0 for version 1.0.x.
extern "C" SOLVANE_API const double SolvaneVersionNumber;

#endif  // SOLVANE_SOLVANE_VERS_H_
