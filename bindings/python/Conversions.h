// Python values to the library's and back, for the package's functions of a
// local day: numbers, dates and zones in; aware datetimes and the records
// of solvane/__init__.py (SunTimes, SunDay, MoonTimes) out, made in C from
// the library's answers without Python code per field.
//
// Everything here runs with the GIL held. Arguments that are not accepted
// raise as the package documents (TypeError for a wrong type, ValueError for
// a bad value) by throwing pybind11::error_already_set or a pybind11
// builtin exception; results are new references, or nullptr with a Python
// exception set.
#ifndef SOLVANE_BINDINGS_PYTHON_CONVERSIONS_H_
#define SOLVANE_BINDINGS_PYTHON_CONVERSIONS_H_

#include <pybind11/pybind11.h>

#include <chrono>
#include <optional>
#include <vector>

#include "solvane/CLLocation.h"
#include "solvane/Instant.h"
#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Observer.h"
#include "solvane/Sun.h"

namespace solvane::python {

// Imports the datetime C API, when the module is initialised. False with an
// exception set when it cannot.
bool importDatetimeApi() noexcept;

// What solvane/__init__.py defines, handed over once when it is imported
// (bind_types) and kept for the life of the process; a reload hands them
// over again.
struct PackageTypes {
  PyObject* sunTimes = nullptr;        // NamedTuple (rising, setting, state)
  PyObject* sunDay = nullptr;          // frozen dataclass
  PyObject* moonTimes = nullptr;       // NamedTuple (rising, setting, state)
  PyObject* horizonStates = nullptr;   // tuple of HorizonState's members, by value
  PyObject* zoneInfo = nullptr;        // zoneinfo.ZoneInfo
  PyObject* zoneInfoErrors = nullptr;  // what ZoneInfo(name) raises for no such zone
};
PackageTypes& packageTypes() noexcept;

// Arguments.

// A latitude and a longitude in degrees: numbers (TypeError otherwise),
// finite, |latitude| <= 90 (ValueError otherwise).
CLLocationCoordinate2D placeArgument(PyObject* latitude, PyObject* longitude);

// A finite number of degrees (ValueError otherwise).
double elevationArgument(PyObject* elevation);

// A number as a double, named `what` in the TypeError for anything else;
// one too large for a double is infinite. Not checked further.
double numberArgument(PyObject* value, const char* what);

// Whether an integral number (operator.index: an int, a bool, a NumPy
// integer) is zero, however large it is; TypeError, naming `what`, for
// anything else.
bool isZeroArgument(PyObject* value, const char* what);

// A datetime.date that is not a datetime (TypeError otherwise).
std::chrono::year_month_day dayArgument(PyObject* day);

// ValueError unless the library answers the local date `day`
// (isSupportedDay, Sun.h).
void checkSupportedDay(std::chrono::year_month_day day);

// A zone argument: a zone name or a ZoneInfo with a key (TypeError for any
// other type, ValueError for a keyless ZoneInfo, text that is not valid
// Unicode, or a name that the library or ZoneInfo does not know).
struct ZoneArgument {
  pybind11::object name;  // the name as given, or the ZoneInfo's key
  pybind11::object info;  // the ZoneInfo given, or ZoneInfo(name)
  const NSTimeZone* rules;
};
// Zones found are remembered by name for the life of the process, as the
// library keeps them (NSTimeZone::timeZoneWithName), together with the
// ZoneInfo made for the name the first time one is needed, so that a known
// name costs one dictionary lookup however many zones are in use, and no
// ZoneInfo is made twice (ZoneInfo's own cache keeps only 8 strongly). Only
// a name not met before reaches the library, with the GIL released, for it
// may read the zone's file; names not found, by the library or by ZoneInfo,
// are asked again, as the library asks again.
ZoneArgument zoneArgument(PyObject* zone);

// The zone of `name` (a str), as zoneArgument finds it; nullptr when none,
// also for text that is not valid Unicode.
const NSTimeZone* zoneNamed(PyObject* name);

// An observer as the package's _observer() makes it: a tuple (height,
// [(azimuth, elevation), ...], temperature or None, pressure or None,
// true_semidiameter), its skyline kept beside it, the Observer's span
// pointing into it (so not to be copied).
struct ObserverArgument {
  std::vector<HorizonPoint> skyline;
  Observer observer;
  ObserverArgument() = default;
  ObserverArgument(const ObserverArgument&) = delete;
  ObserverArgument& operator=(const ObserverArgument&) = delete;
};
// Fills `out` from `observer` (TypeError for another shape; the values are
// checked by the package, and the library answers a bad one as bad input).
void observerArgument(PyObject* observer, ObserverArgument& out);

// Results.

// `when` to the microsecond toward the past, as datetime.astimezone(tzinfo)
// places it (through tzinfo.fromutc); with datetime.timezone.utc, the UTC
// datetime itself. None for nullopt.
PyObject* datetimeIn(Instant when, PyObject* tzinfo) noexcept;
PyObject* datetimeIn(const std::optional<Instant>& when, PyObject* tzinfo) noexcept;

// SunTimes, SunDay and MoonTimes, their instants in `tzinfo`.
PyObject* sunTimesRecord(const SunTimes& times, PyObject* tzinfo) noexcept;
PyObject* sunDayRecord(const SunDay& day, PyObject* tzinfo) noexcept;
PyObject* moonTimesRecord(const MoonTimes& times, PyObject* tzinfo) noexcept;

}  // namespace solvane::python

#endif  // SOLVANE_BINDINGS_PYTHON_CONVERSIONS_H_
