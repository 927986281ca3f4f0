#include "solvane/Solvane_vers.h"

// SOLVANE_VERSION_MAJOR (an integer) and SOLVANE_VERSION_NUMBER (a decimal
// literal, major.minor) come from the version in the project() call of
// CMakeLists.txt, the one place it is written.
#if !defined(SOLVANE_VERSION_MAJOR) || !defined(SOLVANE_VERSION_NUMBER)
#error "Solvane_vers.cpp is built with the version definitions of CMakeLists.txt"
#endif

#define SOLVANE_STRINGIZE_(token) #token
#define SOLVANE_STRINGIZE(token) SOLVANE_STRINGIZE_(token)

// Declared with their visibility in the header.
extern "C" {
const unsigned char SolvaneVersionString[] =
    "@(#)PROGRAM:Solvane  PROJECT:Solvane-" SOLVANE_STRINGIZE(SOLVANE_VERSION_MAJOR) "\n";
const double SolvaneVersionNumber = SOLVANE_VERSION_NUMBER;
}
