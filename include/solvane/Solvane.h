// All of Solvane's public interface.
#ifndef SOLVANE_SOLVANE_H_
#define SOLVANE_SOLVANE_H_

#include "solvane/CLLocation+SunriseSunset.h"
#include "solvane/CLLocation.h"
#include "solvane/Horizon.h"
#include "solvane/Instant.h"
#include "solvane/Moon.h"
#include "solvane/NSTimeZone+QVCLLocation.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Observer.h"
#include "solvane/Places.h"
#include "solvane/Solvane_vers.h"
#include "solvane/Sun.h"
#include "solvane/TimeZoneLocation.h"

#endif  // SOLVANE_SOLVANE_H_
