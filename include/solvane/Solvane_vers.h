// Version of libsolvane, as data for whoever links it.
#ifndef SOLVANE_SOLVANE_VERS_H_
#define SOLVANE_SOLVANE_VERS_H_

#include "solvane/Export.h"

// "@(#)PROGRAM:Solvane  PROJECT:Solvane-1\n", a what(1) marker.
extern "C" SOLVANE_API const unsigned char SolvaneVersionString[];
// 1.0
extern "C" SOLVANE_API const double SolvaneVersionNumber;

#endif  // SOLVANE_SOLVANE_VERS_H_
