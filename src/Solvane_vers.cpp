#include "solvane/Solvane_vers.h"

// Declared with their visibility in the header.
extern "C" {
const unsigned char SolvaneVersionString[] = "@(#)PROGRAM:Solvane  PROJECT:Solvane-1\n";
const double SolvaneVersionNumber = 1.0;
}
