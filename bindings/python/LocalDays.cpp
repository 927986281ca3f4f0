// The package's functions of a local day (sun_times, sun_day, moon_times),
// called with the arguments as the user gave them and answering with the
// package's own records: the checks, the library's answer and every
// datetime made in C. Each costs a few microseconds, less than taking the
// GIL back from other threads would cost, so the GIL is held throughout
// (only a zone not met before is looked up without it, Conversions.h).
#include "LocalDays.h"

#include <chrono>
#include <exception>
#include <string>

#include "Conversions.h"
#include "solvane/Moon.h"
#include "solvane/Sun.h"

namespace py = pybind11;

namespace solvane::python {
namespace {

using Body = PyObject* (*)(PyObject* const* arguments);

// A METH_FASTCALL function of `arity` positional arguments around `body`,
// whose C++ exceptions become Python's.
template <Body body, Py_ssize_t arity>
PyObject* fastCall(PyObject*, PyObject* const* arguments, Py_ssize_t count) noexcept {
  if (count != arity) {
    PyErr_Format(PyExc_TypeError, "takes %zd arguments (%zd given)", arity, count);
    return nullptr;
  }
  try {
    return body(arguments);
  } catch (py::error_already_set& error) {
    error.restore();
  } catch (const py::builtin_exception& error) {
    error.set_error();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unexpected C++ exception");
  }
  return nullptr;
}

// What a local day is asked for besides the place, read from argument 4:
// nothing (sun_day, moon_times), an elevation (sun_times) or an observer as
// _observer() makes it (the _seen variants). A plain call and its _seen
// variant differ in this alone; `ask(call, place, day, zone)` calls the
// library's overload that takes it.
struct NoSky {
  explicit NoSky(PyObject* const*) {}
  template <class Call>
  auto ask(Call call, CLLocationCoordinate2D place, std::chrono::year_month_day day,
           const NSTimeZone& zone) const {
    return call(place, day, zone);
  }
};
struct ElevationSky {
  double elevation;
  explicit ElevationSky(PyObject* const* arguments) : elevation(elevationArgument(arguments[4])) {}
  template <class Call>
  auto ask(Call call, CLLocationCoordinate2D place, std::chrono::year_month_day day,
           const NSTimeZone& zone) const {
    return call(place, day, zone, elevation);
  }
};
struct ObserverSky {
  ObserverArgument observer;
  explicit ObserverSky(PyObject* const* arguments) { observerArgument(arguments[4], observer); }
  template <class Call>
  auto ask(Call call, CLLocationCoordinate2D place, std::chrono::year_month_day day,
           const NSTimeZone& zone) const {
    return call(place, day, zone, observer.observer);
  }
};

// A local day's arguments (latitude, longitude, day, zone, then the sky),
// read and checked in that order: the zone, the day, the place, the sky,
// then whether the library answers the day.
template <class Sky>
struct DayArguments {
  ZoneArgument zone;
  std::chrono::year_month_day day;
  CLLocationCoordinate2D place;
  Sky sky;
  explicit DayArguments(PyObject* const* arguments)
      : zone(zoneArgument(arguments[3])),
        day(dayArgument(arguments[2])),
        place(placeArgument(arguments[0], arguments[1])),
        sky(arguments) {
    checkSupportedDay(day);
  }
  template <class Call>
  auto ask(Call call) const {
    return sky.ask(call, place, day, *zone.rules);
  }
};

// sun_times(latitude, longitude, day, zone, elevation) -> SunTimes;
// sun_times_seen(latitude, longitude, day, zone, observer) -> SunTimes: as
// the observer sees sunrise and sunset.
template <class Sky>
PyObject* sunTimesCall(PyObject* const* arguments) {
  const DayArguments<Sky> day(arguments);
  const SunTimes sun = day.ask([](const auto&... a) { return sunTimes(a...); });
  if (sun.state == SunState::noAnswer) throw py::value_error("the zone has no such local date");
  return sunTimesRecord(sun, day.zone.info.ptr());
}

// sun_day(latitude, longitude, day, zone) -> SunDay;
// sun_day_seen(latitude, longitude, day, zone, observer) -> SunDay
template <class Sky>
PyObject* sunDayCall(PyObject* const* arguments) {
  const DayArguments<Sky> day(arguments);
  const SunDay sun = day.ask([](const auto&... a) { return sunDay(a...); });
  if (sun.sunrise.state == SunState::noAnswer) {
    throw py::value_error("the zone has no such local date");
  }
  return sunDayRecord(sun, day.zone.info.ptr());
}

// moon_times(latitude, longitude, day, zone) -> MoonTimes;
// moon_times_seen(latitude, longitude, day, zone, observer) -> MoonTimes
template <class Sky>
PyObject* moonTimesCall(PyObject* const* arguments) {
  const DayArguments<Sky> day(arguments);
  const MoonTimes moon = day.ask([](const auto&... a) { return moonTimes(a...); });
  if (moon.state == HorizonState::noAnswer) {
    throw py::value_error(
        "no answer for the day: the zone skipped it, or its hours reach outside the years "
        "Solvane supports");
  }
  return moonTimesRecord(moon, day.zone.info.ptr());
}

// zone_argument(zone) -> (name, ZoneInfo)
PyObject* zoneArgumentCall(PyObject* const* arguments) {
  const ZoneArgument zone = zoneArgument(arguments[0]);
  return PyTuple_Pack(2, zone.name.ptr(), zone.info.ptr());
}

// bind_types(SunTimes, SunDay, MoonTimes, HorizonState members, ZoneInfo,
//            ZoneInfo's errors for no such zone)
PyObject* bindTypesCall(PyObject* const* arguments) {
  for (const int type : {0, 1, 2, 4}) {
    if (!PyType_Check(arguments[type])) throw py::type_error("bind_types: a type expected");
  }
  for (const int tuple : {3, 5}) {
    if (!PyTuple_Check(arguments[tuple])) throw py::type_error("bind_types: a tuple expected");
  }
  // Kept for the life of the process; a reload's replace them.
  PackageTypes& types = packageTypes();
  types.sunTimes = Py_NewRef(arguments[0]);
  types.sunDay = Py_NewRef(arguments[1]);
  types.moonTimes = Py_NewRef(arguments[2]);
  types.horizonStates = Py_NewRef(arguments[3]);
  types.zoneInfo = Py_NewRef(arguments[4]);
  types.zoneInfoErrors = Py_NewRef(arguments[5]);
  Py_RETURN_NONE;
}

// A function of the package with keyword-only arguments (the observer's)
// costs some 50 ns a call in CPython 3.11 for those alone, even when none
// is given: `dispatch(name, signature, doc, plain, keyed)` makes a builtin
// that calls `plain` (the same positional arguments, no keyword-only ones)
// when no keyword argument is given, and `keyed` otherwise, so that the
// calls without the observer cost what they did. Its __text_signature__
// (the first line of its doc) is `signature`, which inspect reads. The
// method definition and its texts live as long as the process.
PyObject* dispatchedCall(PyObject* self, PyObject* const* arguments, size_t count,
                         PyObject* keywords) noexcept {
  const Py_ssize_t given = PyVectorcall_NARGS(count);
  PyObject* target = PyTuple_GET_ITEM(self, keywords == nullptr ? 0 : 1);
  return PyObject_Vectorcall(target, arguments, static_cast<size_t>(given), keywords);
}

PyObject* dispatchCall(PyObject* const* arguments) {
  const char* name = PyUnicode_AsUTF8(arguments[0]);
  const char* signature = PyUnicode_AsUTF8(arguments[1]);
  const char* doc = PyUnicode_AsUTF8(arguments[2]);
  if (name == nullptr || signature == nullptr || doc == nullptr) throw py::error_already_set();
  auto* names = new std::string(name);
  auto* text = new std::string(std::string(name) + signature + "\n--\n\n" + doc);
  auto* definition = new PyMethodDef{
      names->c_str(), reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&dispatchedCall)),
      METH_FASTCALL | METH_KEYWORDS, text->c_str()};
  PyObject* targets = PyTuple_Pack(2, arguments[3], arguments[4]);
  if (targets == nullptr) throw py::error_already_set();
  PyObject* module = PyUnicode_FromString("solvane");
  PyObject* function = PyCFunction_NewEx(definition, targets, module);
  Py_DECREF(targets);
  Py_XDECREF(module);
  if (function == nullptr) throw py::error_already_set();
  return function;
}

// Through void (*)(), the cast CPython's method tables take for fast calls.
template <Body body, Py_ssize_t arity>
PyCFunction method() noexcept {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&fastCall<body, arity>));
}

PyMethodDef methods[] = {
    {"sun_times", method<&sunTimesCall<ElevationSky>, 5>(), METH_FASTCALL,
     "sun_times(latitude, longitude, day, zone, elevation) -> SunTimes"},
    {"sun_day", method<&sunDayCall<NoSky>, 4>(), METH_FASTCALL,
     "sun_day(latitude, longitude, day, zone) -> SunDay"},
    {"moon_times", method<&moonTimesCall<NoSky>, 4>(), METH_FASTCALL,
     "moon_times(latitude, longitude, day, zone) -> MoonTimes"},
    {"sun_times_seen", method<&sunTimesCall<ObserverSky>, 5>(), METH_FASTCALL,
     "sun_times_seen(latitude, longitude, day, zone, observer) -> SunTimes"},
    {"sun_day_seen", method<&sunDayCall<ObserverSky>, 5>(), METH_FASTCALL,
     "sun_day_seen(latitude, longitude, day, zone, observer) -> SunDay"},
    {"moon_times_seen", method<&moonTimesCall<ObserverSky>, 5>(), METH_FASTCALL,
     "moon_times_seen(latitude, longitude, day, zone, observer) -> MoonTimes"},
    {"dispatch", method<&dispatchCall, 5>(), METH_FASTCALL,
     "dispatch(name, signature, doc, plain, keyed) -> builtin"},
    {"zone_argument", method<&zoneArgumentCall, 1>(), METH_FASTCALL,
     "zone_argument(zone) -> (name, ZoneInfo)"},
    {"bind_types", method<&bindTypesCall, 6>(), METH_FASTCALL,
     "bind_types(SunTimes, SunDay, MoonTimes, HorizonState's members, ZoneInfo, its errors)"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

void defineLocalDays(py::module_& m) {
  if (!importDatetimeApi() || PyModule_AddFunctions(m.ptr(), methods) != 0) {
    throw py::error_already_set();
  }
}

}  // namespace solvane::python
