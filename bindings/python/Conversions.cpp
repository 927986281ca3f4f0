#include "Conversions.h"

#include <pybind11/stl.h>

// After Python.h (pybind11): the datetime C API.
#include <datetime.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace py = pybind11;

namespace solvane::python {
namespace {

py::object steal(PyObject* object) { return py::reinterpret_steal<py::object>(object); }

// Raises the Python exception set (every Python C API call below that fails
// sets one).
[[noreturn]] void raisePython() { throw py::error_already_set(); }

// A type's __name__ (its tp_name after the module's dots), for messages.
const char* typeName(PyObject* object) noexcept {
  const char* name = Py_TYPE(object)->tp_name;
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr ? dot + 1 : name;
}

// Interned once, kept for the life of the process.
PyObject* interned(const char* text) noexcept { return PyUnicode_InternFromString(text); }

PyObject* fromutcName = nullptr;
// SunDay's fields in the order sunDayRecord fills them.
constexpr std::array<const char*, 12> kSunDayFieldNames = {"start",
                                                           "end",
                                                           "sunrise",
                                                           "civil_twilight",
                                                           "nautical_twilight",
                                                           "astronomical_twilight",
                                                           "golden_hour",
                                                           "blue_hour",
                                                           "solar_noon",
                                                           "solar_midnight",
                                                           "noon_elevation",
                                                           "daylight"};
std::array<PyObject*, kSunDayFieldNames.size()> sunDayFields{};
PyObject* emptyTuple = nullptr;

// A number as a double; one too large for a double is infinite, which the
// checks that follow refuse as not finite.
double number(PyObject* value, const char* what) {
  const double x = PyFloat_AsDouble(value);
  if (x == -1.0 && PyErr_Occurred() != nullptr) {
    if (PyErr_ExceptionMatches(PyExc_OverflowError)) {
      PyErr_Clear();
      return HUGE_VAL;
    }
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
      PyErr_Clear();
      PyErr_Format(PyExc_TypeError, "%s must be a number, not %s", what, typeName(value));
    }
    raisePython();
  }
  return x;
}

// A zone met by name: the library's zone, which the library keeps for the
// life of the process, and the ZoneInfo made for the name the first time a
// call needed one (nullptr until then), so that no later call makes it
// again: ZoneInfo's own cache keeps only its last 8 zones strongly, and
// ZoneInfo(name) of any other reads the file anew. Never freed, as the
// dictionary that holds it; its fields are written under the GIL.
struct KnownZone {
  const NSTimeZone* rules;
  PyObject* info;
};

// Zones found, by name: str -> capsule of its KnownZone. Created on first
// use, never destroyed; read and written under the GIL.
PyObject* knownZones() {
  static PyObject* zones = PyDict_New();
  if (zones == nullptr) raisePython();
  return zones;
}

constexpr const char* kZoneCapsuleName = "solvane.KnownZone";

KnownZone* lookUpZone(PyObject* name) {
  // A subclass of str could compare and hash in Python: its text is looked
  // up as a plain str.
  py::object key = steal(PyUnicode_FromObject(name));
  if (!key) raisePython();
  PyObject* zones = knownZones();
  if (PyObject* found = PyDict_GetItemWithError(zones, key.ptr())) {
    return static_cast<KnownZone*>(PyCapsule_GetPointer(found, kZoneCapsuleName));
  }
  if (PyErr_Occurred() != nullptr) raisePython();
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(key.ptr(), &size);
  if (text == nullptr) {
    // A lone surrogate such as "\udcff": no zone's name.
    PyErr_Clear();
    return nullptr;
  }
  std::shared_ptr<const NSTimeZone> zone;
  {
    py::gil_scoped_release release;
    zone = NSTimeZone::timeZoneWithName(std::string_view(text, static_cast<std::size_t>(size)));
  }
  if (zone == nullptr) return nullptr;
  // Another thread may have stored the name while the GIL was released:
  // the first one stored stays, so that every call finds one ZoneInfo.
  if (PyObject* found = PyDict_GetItemWithError(zones, key.ptr())) {
    return static_cast<KnownZone*>(PyCapsule_GetPointer(found, kZoneCapsuleName));
  }
  if (PyErr_Occurred() != nullptr) raisePython();
  auto* known = new KnownZone{zone.get(), nullptr};
  py::object capsule = steal(PyCapsule_New(known, kZoneCapsuleName, nullptr));
  if (!capsule || PyDict_SetItem(zones, key.ptr(), capsule.ptr()) != 0) {
    delete known;
    raisePython();
  }
  return known;
}

[[noreturn]] void unknownZone(PyObject* name) {
  PyErr_Format(PyExc_ValueError, "unknown time zone: %R", name);
  raisePython();
}

// Raises ValueError(message) from the exception being raised, as `raise
// ValueError(...) from error` does.
[[noreturn]] void unknownZoneFrom(PyObject* name) {
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  py::object cause = steal(value);
  py::object message = steal(PyUnicode_FromFormat("unknown time zone: %R", name));
  if (!message) raisePython();
  py::object error = steal(PyObject_CallOneArg(PyExc_ValueError, message.ptr()));
  if (!error) raisePython();
  if (cause) {
    PyException_SetContext(error.ptr(), Py_NewRef(cause.ptr()));
    PyException_SetCause(error.ptr(), cause.release().ptr());
  }
  PyErr_SetObject(PyExc_ValueError, error.ptr());
  raisePython();
}

const PackageTypes& boundTypes() {
  const PackageTypes& types = packageTypes();
  if (types.sunTimes == nullptr) {
    throw py::type_error("solvane._solvane is used through the package solvane");
  }
  return types;
}

struct Civil {
  int year, month, day, hour, minute, second, microsecond;
};

Civil civil(Instant when) noexcept {
  using namespace std::chrono;
  const auto micros = floor<microseconds>(when);
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const auto us = (micros - day).count();
  constexpr long long kMicrosPerSecond = 1'000'000;
  const auto seconds = us / kMicrosPerSecond;
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(seconds / 3600),
          static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60),
          static_cast<int>(us % kMicrosPerSecond)};
}

PyObject* state(HorizonState value) noexcept {
  PyObject* states = packageTypes().horizonStates;
  const auto code = static_cast<Py_ssize_t>(value);
  if (states == nullptr || code < 0 || code >= PyTuple_GET_SIZE(states)) {
    PyErr_SetString(PyExc_RuntimeError, "no such HorizonState");
    return nullptr;
  }
  return Py_NewRef(PyTuple_GET_ITEM(states, code));
}

// tuple.__new__(type, (rising, setting, state)), as a NamedTuple's __new__
// makes it.
PyObject* timesRecord(PyObject* type, const std::optional<Instant>& rising,
                      const std::optional<Instant>& setting, HorizonState kind,
                      PyObject* tzinfo) noexcept {
  if (type == nullptr) {
    PyErr_SetString(PyExc_RuntimeError, "solvane's records are not bound");
    return nullptr;
  }
  py::object items = steal(PyTuple_New(3));
  if (!items) return nullptr;
  // Each step only after the one before succeeded: no call with an
  // exception pending.
  PyObject* item = datetimeIn(rising, tzinfo);
  if (item == nullptr) return nullptr;
  PyTuple_SET_ITEM(items.ptr(), 0, item);
  if ((item = datetimeIn(setting, tzinfo)) == nullptr) return nullptr;
  PyTuple_SET_ITEM(items.ptr(), 1, item);
  if ((item = state(kind)) == nullptr) return nullptr;
  PyTuple_SET_ITEM(items.ptr(), 2, item);
  py::object arguments = steal(PyTuple_Pack(1, items.ptr()));
  if (!arguments) return nullptr;
  return PyTuple_Type.tp_new(reinterpret_cast<PyTypeObject*>(type), arguments.ptr(), nullptr);
}

}  // namespace

bool importDatetimeApi() noexcept {
  PyDateTime_IMPORT;
  if (PyDateTimeAPI == nullptr) return false;
  fromutcName = interned("fromutc");
  emptyTuple = PyTuple_New(0);
  if (fromutcName == nullptr || emptyTuple == nullptr) return false;
  for (std::size_t i = 0; i < kSunDayFieldNames.size(); ++i) {
    sunDayFields[i] = interned(kSunDayFieldNames[i]);
    if (sunDayFields[i] == nullptr) return false;
  }
  return true;
}

PackageTypes& packageTypes() noexcept {
  static PackageTypes types;
  return types;
}

CLLocationCoordinate2D placeArgument(PyObject* latitude, PyObject* longitude) {
  const double phi = number(latitude, "latitude");
  const double lambda = number(longitude, "longitude");
  // The library's rule (isSupportedPlace), with the coordinate at fault named.
  if (isSupportedPlace({phi, lambda})) return {phi, lambda};
  if (!isSupportedPlace({phi, 0.0})) {
    throw py::value_error("latitude must be a finite number of degrees in [-90, 90]");
  }
  throw py::value_error("longitude must be finite");
}

double elevationArgument(PyObject* elevation) {
  const double h = number(elevation, "elevation");
  if (!std::isfinite(h)) throw py::value_error("elevation must be finite");
  return h;
}

void observerArgument(PyObject* observer, ObserverArgument& out) {
  const py::tuple fields = py::reinterpret_borrow<py::tuple>(observer);
  if (!PyTuple_Check(observer) || fields.size() != 5) {
    throw py::type_error("observer: a tuple of five fields expected");
  }
  out.observer.height = fields[0].cast<double>();
  for (const py::handle point : fields[1]) {
    const auto pair = point.cast<std::pair<double, double>>();
    out.skyline.push_back({pair.first, pair.second});
  }
  out.observer.horizon = out.skyline;
  if (!fields[2].is_none()) out.observer.temperature = fields[2].cast<double>();
  if (!fields[3].is_none()) out.observer.pressure = fields[3].cast<double>();
  out.observer.trueSemidiameter = fields[4].cast<bool>();
}

double numberArgument(PyObject* value, const char* what) { return number(value, what); }

bool isZeroArgument(PyObject* value, const char* what) {
  py::object index = steal(PyNumber_Index(value));
  if (!index) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) raisePython();
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "%s must be an int, not %s", what, typeName(value));
    raisePython();
  }
  const int truth = PyObject_IsTrue(index.ptr());
  if (truth < 0) raisePython();
  return truth == 0;
}

std::chrono::year_month_day dayArgument(PyObject* day) {
  if (!PyDate_Check(day) || PyDateTime_Check(day)) {
    PyErr_Format(PyExc_TypeError, "day must be a date, not %s", typeName(day));
    raisePython();
  }
  return std::chrono::year_month_day{
      std::chrono::year(PyDateTime_GET_YEAR(day)),
      std::chrono::month(static_cast<unsigned>(PyDateTime_GET_MONTH(day))),
      std::chrono::day(static_cast<unsigned>(PyDateTime_GET_DAY(day)))};
}

void checkSupportedDay(std::chrono::year_month_day date) {
  if (!isSupportedDay(date))
    throw py::value_error("the day lies outside the years Solvane supports");
}

ZoneArgument zoneArgument(PyObject* zone) {
  const PackageTypes& types = boundTypes();
  ZoneArgument out;
  if (PyUnicode_Check(zone)) {
    out.name = py::reinterpret_borrow<py::object>(zone);
  } else if (PyObject_TypeCheck(zone, reinterpret_cast<PyTypeObject*>(types.zoneInfo))) {
    out.name = steal(PyObject_GetAttrString(zone, "key"));
    if (!out.name) raisePython();
    if (out.name.is_none()) {
      throw py::value_error("the ZoneInfo has no key (ZoneInfo.from_file): give a zone name");
    }
    out.info = py::reinterpret_borrow<py::object>(zone);
  } else {
    PyErr_Format(PyExc_TypeError, "zone must be a zone name or a ZoneInfo, not %s", typeName(zone));
    raisePython();
  }
  KnownZone* known = PyUnicode_Check(out.name.ptr()) ? lookUpZone(out.name.ptr()) : nullptr;
  if (known == nullptr) unknownZone(out.name.ptr());
  out.rules = known->rules;
  if (out.info) return out;
  if (known->info == nullptr) {
    PyObject* info = PyObject_CallOneArg(types.zoneInfo, out.name.ptr());
    if (info == nullptr) {
      if (PyErr_ExceptionMatches(types.zoneInfoErrors)) unknownZoneFrom(out.name.ptr());
      raisePython();
    }
    // ZoneInfo may have let another thread run and store one first: that
    // one stays. The reference stored is never released.
    if (known->info == nullptr) {
      known->info = info;
    } else {
      Py_DECREF(info);
    }
  }
  out.info = py::reinterpret_borrow<py::object>(known->info);
  return out;
}

const NSTimeZone* zoneNamed(PyObject* name) {
  const KnownZone* known = lookUpZone(name);
  return known != nullptr ? known->rules : nullptr;
}

PyObject* datetimeIn(Instant when, PyObject* tzinfo) noexcept {
  const Civil c = civil(when);
  PyObject* utc =
      PyDateTimeAPI->DateTime_FromDateAndTime(c.year, c.month, c.day, c.hour, c.minute, c.second,
                                              c.microsecond, tzinfo, PyDateTimeAPI->DateTimeType);
  if (utc == nullptr || tzinfo == PyDateTime_TimeZone_UTC) return utc;
  PyObject* local = PyObject_CallMethodOneArg(tzinfo, fromutcName, utc);
  Py_DECREF(utc);
  return local;
}

PyObject* datetimeIn(const std::optional<Instant>& when, PyObject* tzinfo) noexcept {
  return when ? datetimeIn(*when, tzinfo) : Py_NewRef(Py_None);
}

PyObject* sunTimesRecord(const SunTimes& times, PyObject* tzinfo) noexcept {
  return timesRecord(packageTypes().sunTimes, times.rising, times.setting, times.state, tzinfo);
}

PyObject* moonTimesRecord(const MoonTimes& times, PyObject* tzinfo) noexcept {
  return timesRecord(packageTypes().moonTimes, times.rising, times.setting, times.state, tzinfo);
}

PyObject* sunDayRecord(const SunDay& day, PyObject* tzinfo) noexcept {
  PyObject* type = packageTypes().sunDay;
  if (type == nullptr) {
    PyErr_SetString(PyExc_RuntimeError, "solvane's records are not bound");
    return nullptr;
  }
  // As the frozen dataclass's __init__ makes it: object.__new__, then
  // object.__setattr__ for each field.
  py::object record =
      steal(PyBaseObject_Type.tp_new(reinterpret_cast<PyTypeObject*>(type), emptyTuple, nullptr));
  if (!record) return nullptr;
  const auto value = [&](std::size_t field) noexcept -> PyObject* {
    switch (field) {
      case 0:
        return datetimeIn(day.start, tzinfo);
      case 1:
        return datetimeIn(day.end, tzinfo);
      case 2:
        return sunTimesRecord(day.sunrise, tzinfo);
      case 3:
        return sunTimesRecord(day.civilTwilight, tzinfo);
      case 4:
        return sunTimesRecord(day.nauticalTwilight, tzinfo);
      case 5:
        return sunTimesRecord(day.astronomicalTwilight, tzinfo);
      case 6:
        return sunTimesRecord(day.goldenHour, tzinfo);
      case 7:
        return sunTimesRecord(day.blueHour, tzinfo);
      case 8:
        return datetimeIn(day.solarNoon, tzinfo);
      case 9:
        return datetimeIn(day.solarMidnight, tzinfo);
      case 10:
        return std::isnan(day.noonElevation) ? Py_NewRef(Py_None)
                                             : PyFloat_FromDouble(day.noonElevation);
      default:
        return PyDelta_FromDSU(0, static_cast<int>(day.daylight.count()), 0);
    }
  };
  for (std::size_t field = 0; field < kSunDayFieldNames.size(); ++field) {
    py::object item = steal(value(field));
    if (!item || PyObject_GenericSetAttr(record.ptr(), sunDayFields[field], item.ptr()) != 0) {
      return nullptr;
    }
  }
  return record.release().ptr();
}

}  // namespace solvane::python
