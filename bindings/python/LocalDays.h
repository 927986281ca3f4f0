// The package's functions of a local day, made in C (LocalDays.cpp).
#ifndef SOLVANE_BINDINGS_PYTHON_LOCALDAYS_H_
#define SOLVANE_BINDINGS_PYTHON_LOCALDAYS_H_

#include <pybind11/pybind11.h>

namespace solvane::python {

// Adds sun_times, sun_day, moon_times, zone_argument and bind_types to `m`.
void defineLocalDays(pybind11::module_& m);

}  // namespace solvane::python

#endif  // SOLVANE_BINDINGS_PYTHON_LOCALDAYS_H_
