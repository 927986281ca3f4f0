/* Solvane from C: zone names and locations, the sun's position and its
 * crossings of an elevation, the moon and the seasons, for C programs and
 * foreign-function interfaces.
 *
 * C99, usable from C++ as well; only plain C types cross this interface.
 * Every function checks each pointer it is given and never crashes on bad
 * input; nothing is returned that the caller must free, and no function
 * keeps a pointer it was given. All functions are thread-safe. Every
 * function returns a solvane_status; each failure has its own, the same in
 * every function (see solvane_status), and solvane_status_message names it.
 * Any function that loads tables or zones may also return
 * SOLVANE_OUT_OF_MEMORY.
 *
 * Instants are seconds since 1970-01-01 00:00:00 UTC, leap seconds not
 * counted (POSIX time). As arguments they are doubles and may carry a
 * fraction; in solvane_sun_times they are whole seconds, rounded toward the
 * past. The library answers for instants and days in the years it supports
 * (those of <solvane/Sun.h>); outside them an answer is
 * SOLVANE_OUT_OF_RANGE.
 *
 * Latitudes are degrees north [-90, 90], longitudes degrees east (outside
 * [-180, 180] taken modulo 360), elevations degrees of the sun's centre
 * above the horizon, true (geometric) elevation without refraction. */
#ifndef SOLVANE_SOLVANE_C_H_
#define SOLVANE_SOLVANE_C_H_

#include <stddef.h>
#include <stdint.h>

#include "solvane/Export.h"

#if defined(__cplusplus) && __cplusplus >= 201103L
#define SOLVANE_C_NOEXCEPT noexcept
#else
#define SOLVANE_C_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The named elevations, degrees, equal to the constants of <solvane/Sun.h>.
 * Sunrise and sunset: the upper limb on the horizon with standard refraction
 * (34') and the sun's semidiameter (16'). */
#define SOLVANE_SUNRISE_ELEVATION (-50.0 / 60.0)
#define SOLVANE_CIVIL_TWILIGHT_ELEVATION (-6.0)
#define SOLVANE_NAUTICAL_TWILIGHT_ELEVATION (-12.0)
#define SOLVANE_ASTRONOMICAL_TWILIGHT_ELEVATION (-18.0)
#define SOLVANE_GOLDEN_HOUR_ELEVATION (6.0)
#define SOLVANE_BLUE_HOUR_ELEVATION (-4.0)

/* Why a function answered as it did. The values are fixed: new ones are
 * only ever appended. */
typedef enum solvane_status {
  SOLVANE_OK = 0,
  /* a well-formed question without an answer: a zone that exists but has no
   * place (UTC), an unlisted country code, no crossing or quarter within the
   * span searched */
  SOLVANE_NOT_FOUND = 1,
  /* NULL where a value is needed, a number that is not finite, a latitude
   * beyond +-90, a date that does not exist, a direction or quarter code out
   * of its list */
  SOLVANE_INVALID_ARGUMENT = 2,
  /* the answer and its NUL do not fit the buffer or field given */
  SOLVANE_BUFFER_TOO_SMALL = 3,
  /* an instant, day or year outside the years supported (see
   * <solvane/Sun.h>) */
  SOLVANE_OUT_OF_RANGE = 4,
  /* a name no zone has: NSTimeZone::timeZoneWithName loads none for it */
  SOLVANE_UNKNOWN_ZONE = 5,
  /* the library could not get the memory (or another resource of the
   * process) it needed; the same call may succeed later */
  SOLVANE_OUT_OF_MEMORY = 6,
  /* a table of the library's data that the answer needs is missing, cannot
   * be read, or is damaged (solvane_place_data_fault tells which and why);
   * the same call succeeds once the table is mended. Since 1.2.0. */
  SOLVANE_DATA_UNREADABLE = 7
} solvane_status;

/* The state of a local day for one elevation (solvane::HorizonState). */
typedef enum solvane_sun_state {
  SOLVANE_SUN_CROSSES = 0,      /* the day has at least one crossing */
  SOLVANE_SUN_ALWAYS_ABOVE = 1, /* no crossing, above the elevation all day */
  SOLVANE_SUN_ALWAYS_BELOW = 2, /* no crossing, below the elevation all day */
  /* the day is not answered: what a function leaves in its output on any
   * status but SOLVANE_OK. Since 1.1.0 */
  SOLVANE_SUN_NO_ANSWER = 3
} solvane_sun_state;

/* The `direction` of a crossing, as solvane_next_sun_crossing takes and
 * gives it. */
typedef enum solvane_sun_direction {
  SOLVANE_SUN_EITHER = -1, /* asked for only: a crossing in either direction */
  SOLVANE_SUN_RISING = 0,
  SOLVANE_SUN_SETTING = 1
} solvane_sun_direction;

/* The phase of the day by the sun's elevation h: day (h >= the sunrise
 * elevation), civil (h >= -6), nautical (h >= -12) or astronomical (h >= -18)
 * twilight, else night. */
typedef enum solvane_sun_phase {
  SOLVANE_SUN_DAY = 0,
  SOLVANE_SUN_CIVIL_TWILIGHT = 1,
  SOLVANE_SUN_NAUTICAL_TWILIGHT = 2,
  SOLVANE_SUN_ASTRONOMICAL_TWILIGHT = 3,
  SOLVANE_SUN_NIGHT = 4
} solvane_sun_phase;

typedef struct solvane_zone_location {
  char zone_name[64]; /* the zone.tab name the answer comes from */
  char country_code[3];
  double latitude, longitude;
  /* The layout is 1.0.0's, which programs built against it rely on: the ISO
   * 6709 text comes from solvane_zone_iso6709. */
} solvane_zone_location;

typedef struct solvane_sun_times {
  solvane_sun_state state;
  int has_rising, has_setting;
  int64_t rising, setting; /* seconds since 1970-01-01 UTC, whole seconds toward the past */
} solvane_sun_times;

/* The library's version, "MAJOR.MINOR.PATCH" ("1.1.0"): a static string,
 * never NULL. */
SOLVANE_API const char* solvane_version(void) SOLVANE_C_NOEXCEPT;

/* A short English sentence naming `status` ("the buffer is too small for
 * the answer"), distinct for each status: a static string, never NULL; a
 * value that is no solvane_status gives "unknown status". Since 1.1.0. */
SOLVANE_API const char* solvane_status_message(solvane_status status) SOLVANE_C_NOEXCEPT;

/* Copies the name of the zone the system runs in, as the system names it
 * (a link name such as "US/Eastern" stays as it is; "UTC" when the system
 * names none), into `buffer` of `size` bytes, its terminating NUL counted.
 *   SOLVANE_OK               the name is in `buffer`
 *   SOLVANE_BUFFER_TOO_SMALL `size` is too small for the name and its NUL;
 *                            `buffer[0]` is then NUL when `size` > 0
 *   SOLVANE_INVALID_ARGUMENT `buffer` is NULL
 *   SOLVANE_OUT_OF_MEMORY    the name could not be read for want of memory
 * 64 bytes hold every name of the tz database, but not every name the
 * system's zone can have: a POSIX rule string in TZ is the zone's name, and a
 * valid one can be longer (87 bytes and more, with names in <> and times
 * such as "/-167:59:59"); on SOLVANE_BUFFER_TOO_SMALL, try again with a
 * buffer of strlen(getenv("TZ")) + 1 bytes. */
SOLVANE_API solvane_status solvane_system_zone_name(char* buffer, size_t size) SOLVANE_C_NOEXCEPT;

/* Sets `*ignored` to 1 when TZ is set to text that names nothing the library
 * can read as a zone (a file it cannot read, no zone name, no POSIX rule), so
 * that the system's zone is UTC by default, else to 0; as
 * solvane::NSTimeZone::systemTimeZoneIgnoredTZ. Since 1.1.0.
 *   SOLVANE_OK               `*ignored` is set
 *   SOLVANE_INVALID_ARGUMENT `ignored` is NULL */
SOLVANE_API solvane_status solvane_system_zone_ignored_tz(int* ignored) SOLVANE_C_NOEXCEPT;

/* The zone.tab zone that the NUL-terminated `zone_name` stands for, with its
 * country and principal place: the name itself when zone.tab lists it, else
 * the listed zone an old name or link resolves to ("US/Eastern",
 * "Asia/Calcutta" and "Europe/Kiev" give America/New_York, Asia/Kolkata and
 * Europe/Kyiv). Names match exactly, case-sensitively.
 *   SOLVANE_OK               `*out` holds the answer
 *   SOLVANE_NOT_FOUND        a zone without a listed place: UTC, Etc/GMT+5,
 *                            the offset rules (CET, EST5EDT, ...)
 *   SOLVANE_UNKNOWN_ZONE     a name no zone has ("asia/tokyo", "")
 *   SOLVANE_BUFFER_TOO_SMALL a listed name or code too long for `*out`'s
 *                            fields (63 and 2 bytes; the tz database has no
 *                            name longer than 30), rather than a cut one
 *   SOLVANE_INVALID_ARGUMENT `zone_name` or `out` is NULL
 *   SOLVANE_OUT_OF_MEMORY    the tables could not be loaded for want of
 *                            memory
 * On any status but SOLVANE_OK, `*out` (when not NULL) holds empty strings
 * and NaN coordinates. */
SOLVANE_API solvane_status solvane_zone_location_for_name(
    const char* zone_name, solvane_zone_location* out) SOLVANE_C_NOEXCEPT;

/* Copies zone.tab's ISO 6709 text of the place the NUL-terminated
 * `zone_name` stands for ("+404251-0740023" for "US/Eastern"), the text
 * solvane_zone_location_for_name's coordinates are read from, into `buffer`
 * of `size` bytes, its terminating NUL counted (16 bytes always suffice for
 * the tz database's). Since 1.1.0.
 *   SOLVANE_OK               the text is in `buffer`
 *   SOLVANE_NOT_FOUND        a zone without a listed place, as for
 *                            solvane_zone_location_for_name
 *   SOLVANE_UNKNOWN_ZONE     a name no zone has
 *   SOLVANE_BUFFER_TOO_SMALL `size` is too small for the text and its NUL
 *   SOLVANE_INVALID_ARGUMENT `zone_name` or `buffer` is NULL
 *   SOLVANE_OUT_OF_MEMORY    the tables could not be loaded for want of
 *                            memory
 * On any status but SOLVANE_OK, `buffer[0]` is NUL when `size` > 0. */
SOLVANE_API solvane_status solvane_zone_iso6709(const char* zone_name, char* buffer,
                                                size_t size) SOLVANE_C_NOEXCEPT;

/* Copies zone.tab's country code of the zone the NUL-terminated `zone_name`
 * stands for ("US" for "US/Eastern"), solvane_zone_location_for_name's
 * country_code without reading zone1970.tab, into `buffer` of `size` bytes,
 * its terminating NUL counted (3 bytes suffice for the tz database's).
 * Since 1.1.0.
 *   SOLVANE_OK               the code is in `buffer`
 *   SOLVANE_NOT_FOUND        a zone without a listed place, as for
 *                            solvane_zone_location_for_name
 *   SOLVANE_UNKNOWN_ZONE     a name no zone has
 *   SOLVANE_BUFFER_TOO_SMALL `size` is too small for the code and its NUL
 *   SOLVANE_INVALID_ARGUMENT `zone_name` or `buffer` is NULL
 *   SOLVANE_OUT_OF_MEMORY    the table could not be loaded for want of
 *                            memory
 * On any status but SOLVANE_OK, `buffer[0]` is NUL when `size` > 0. */
SOLVANE_API solvane_status solvane_zone_country_code(const char* zone_name, char* buffer,
                                                     size_t size) SOLVANE_C_NOEXCEPT;

/* iso3166.tab's name of the country with the NUL-terminated code
 * `country_code` ("JP" gives "Japan"), into `buffer` of `size` bytes, its
 * terminating NUL counted.
 *   SOLVANE_OK               the name is in `buffer`
 *   SOLVANE_NOT_FOUND        no such code; `buffer[0]` is NUL when `size` > 0
 *   SOLVANE_BUFFER_TOO_SMALL `size` too small for the name and its NUL;
 *                            `buffer[0]` is then NUL when `size` > 0
 *   SOLVANE_INVALID_ARGUMENT a NULL pointer
 *   SOLVANE_OUT_OF_MEMORY    the table could not be loaded for want of memory
 * 128 bytes hold every name of the table. */
SOLVANE_API solvane_status solvane_country_name(const char* country_code, char* buffer,
                                                size_t size) SOLVANE_C_NOEXCEPT;

/* The sun's position seen from (`latitude`, `longitude`) at `unix_seconds`:
 * `*elevation` the true elevation of its centre [-90, 90] and `*azimuth`
 * degrees east of north [0, 360), topocentric (Meeus, Astronomical
 * Algorithms, chapters 22 and 25).
 *   SOLVANE_OK               both are set
 *   SOLVANE_INVALID_ARGUMENT `elevation` or `azimuth` is NULL, a number is
 *                            not finite, or |latitude| > 90
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK both outputs that are not NULL are NaN. */
SOLVANE_API solvane_status solvane_sun_position(double latitude, double longitude,
                                                double unix_seconds, double* elevation,
                                                double* azimuth) SOLVANE_C_NOEXCEPT;

/* One of the sun's positions of solvane_sun_positions: degrees, as
 * solvane_sun_position gives them. */
typedef struct solvane_sun_angles {
  double elevation; /* [-90, 90] */
  double azimuth;   /* east of north, [0, 360) */
} solvane_sun_angles;

/* The sun's positions seen from (`latitude`, `longitude`) at the `count`
 * instants `unix_seconds[0 .. count)`, into `out[0 .. count)`: each entry as
 * solvane_sun_position gives it, NaN for an instant that is not finite or
 * lies outside the supported years (see sunPositions in Sun.h, which this
 * calls once).
 *   SOLVANE_OK               every entry is written
 *   SOLVANE_INVALID_ARGUMENT `out` or `unix_seconds` is NULL while `count`
 *                            > 0, a coordinate is not finite, or |latitude|
 *                            > 90; every entry of a non-NULL `out` is then
 *                            NaN */
SOLVANE_API solvane_status solvane_sun_positions(double latitude, double longitude,
                                                 const double* unix_seconds, size_t count,
                                                 solvane_sun_angles* out) SOLVANE_C_NOEXCEPT;

/* The phase of the day at (`latitude`, `longitude`) at `unix_seconds`, by
 * the sun's elevation (see solvane_sun_phase).
 *   SOLVANE_OK               `*phase` is set
 *   SOLVANE_INVALID_ARGUMENT, SOLVANE_OUT_OF_RANGE as for
 *                            solvane_sun_position; `*phase` (when not NULL)
 *                            is then SOLVANE_SUN_NIGHT */
SOLVANE_API solvane_status solvane_sun_phase_at(double latitude, double longitude,
                                                double unix_seconds,
                                                solvane_sun_phase* phase) SOLVANE_C_NOEXCEPT;

/* The sun's crossings of `elevation` over one local calendar day, from local
 * midnight of `year`-`month`-`day` (proleptic Gregorian; a skipped midnight
 * starts the day at the first local time that exists) to the next, in the
 * zone named `zone_name` (a tz database name such as "Europe/Oslo", "UTC", or
 * a fixed offset such as "Etc/GMT-9"). `out->rising` and `out->setting` are
 * the first rising and the first setting crossing in the day, each present
 * when its `has_` flag is 1; `out->state` tells, when the day has none at all,
 * whether the sun stays above or below.
 *   SOLVANE_OK               `*out` holds the day
 *   SOLVANE_INVALID_ARGUMENT `zone_name` or `out` is NULL, no such date
 *                            (2026-02-29, month 13), a date the zone skipped
 *                            (Pacific/Apia's 2011-12-30), a number not
 *                            finite, or |latitude| > 90
 *   SOLVANE_OUT_OF_RANGE     a day outside 1800-01-01 through 2200-12-31
 *   SOLVANE_UNKNOWN_ZONE     `zone_name` names no zone
 *   SOLVANE_OUT_OF_MEMORY    the zone could not be loaded for want of memory
 * On any status but SOLVANE_OK, `*out` (when not NULL) has state
 * SOLVANE_SUN_NO_ANSWER and every other field zero. */
SOLVANE_API solvane_status solvane_sun_times_for_day(double latitude, double longitude, int year,
                                                     int month, int day, const char* zone_name,
                                                     double elevation,
                                                     solvane_sun_times* out) SOLVANE_C_NOEXCEPT;

/* The first crossing of `elevation` strictly after `after_unix_seconds`, in
 * `direction` (SOLVANE_SUN_RISING 0, SOLVANE_SUN_SETTING 1) or in either
 * (SOLVANE_SUN_EITHER -1), searched over at most 400 days: its instant in
 * `*when_unix_seconds` (with its fraction of a second) and, when
 * `crossing_direction` is not NULL, its direction (0 rising, 1 setting) in
 * `*crossing_direction`.
 *   SOLVANE_OK               a crossing was found
 *   SOLVANE_NOT_FOUND        none in that span: a pole, an elevation the sun
 *                            never reaches there
 *   SOLVANE_INVALID_ARGUMENT `when_unix_seconds` is NULL, `direction` is not
 *                            -1, 0 or 1, a number is not finite, or
 *                            |latitude| > 90
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*when_unix_seconds` (when not NULL) is NaN
 * and `*crossing_direction` (when not NULL) is -1. */
SOLVANE_API solvane_status solvane_next_sun_crossing(double latitude, double longitude,
                                                     double after_unix_seconds, double elevation,
                                                     int direction, double* when_unix_seconds,
                                                     int* crossing_direction) SOLVANE_C_NOEXCEPT;

/* As solvane_next_sun_crossing, the last crossing strictly before
 * `before_unix_seconds`. */
SOLVANE_API solvane_status solvane_previous_sun_crossing(
    double latitude, double longitude, double before_unix_seconds, double elevation, int direction,
    double* when_unix_seconds, int* crossing_direction) SOLVANE_C_NOEXCEPT;

/* ---- The moon and the seasons (<solvane/Moon.h>) ----
 * Moonrise and moonset are the moon's upper limb on the horizon with
 * standard refraction (34'), topocentric. Directions are taken and given as
 * for the sun: SOLVANE_SUN_RISING 0, SOLVANE_SUN_SETTING 1, and
 * SOLVANE_SUN_EITHER -1 where one may be asked for. */

/* The octant of the moon's cycle centred on each principal phase. */
typedef enum solvane_moon_phase {
  SOLVANE_MOON_PHASE_NEW = 0,
  SOLVANE_MOON_PHASE_WAXING_CRESCENT = 1,
  SOLVANE_MOON_PHASE_FIRST_QUARTER = 2,
  SOLVANE_MOON_PHASE_WAXING_GIBBOUS = 3,
  SOLVANE_MOON_PHASE_FULL = 4,
  SOLVANE_MOON_PHASE_WANING_GIBBOUS = 5,
  SOLVANE_MOON_PHASE_LAST_QUARTER = 6,
  SOLVANE_MOON_PHASE_WANING_CRESCENT = 7
} solvane_moon_phase;

/* A quarter: the moon's apparent ecliptic longitude exceeds the sun's by 0,
 * 90, 180 or 270 degrees. */
typedef enum solvane_moon_quarter {
  SOLVANE_MOON_QUARTER_ANY = -1, /* asked for only: any of the four */
  SOLVANE_MOON_QUARTER_NEW = 0,
  SOLVANE_MOON_QUARTER_FIRST = 1,
  SOLVANE_MOON_QUARTER_FULL = 2,
  SOLVANE_MOON_QUARTER_LAST = 3
} solvane_moon_quarter;

typedef struct solvane_moon_place {
  double elevation;         /* degrees, topocentric true elevation of the centre */
  double azimuth;           /* degrees east of north, [0, 360) */
  double distance;          /* km, from the observer to the moon's centre */
  double parallactic_angle; /* degrees, (-180, 180] */
} solvane_moon_place;

typedef struct solvane_moon_light {
  double fraction;    /* [0, 1], the lit fraction of the disc, geocentric */
  double phase_angle; /* degrees, [0, 180]: 0 full, 180 new */
  double cycle;       /* [0, 1): elongation in longitude over 360; 0 new, 0.5 full */
  solvane_moon_phase phase;
  int waxing; /* 1 when cycle < 0.5 */
} solvane_moon_light;

typedef struct solvane_moon_times {
  /* SOLVANE_SUN_ALWAYS_ABOVE / _BELOW only on a day with none,
   * SOLVANE_SUN_NO_ANSWER on any status but SOLVANE_OK */
  solvane_sun_state state;
  int has_rising, has_setting;
  int64_t rising, setting; /* seconds since 1970-01-01 UTC, whole seconds toward the past */
} solvane_moon_times;

typedef struct solvane_season_times {
  /* seconds since 1970-01-01 UTC, with their fraction */
  double march_equinox, june_solstice, september_equinox, december_solstice;
} solvane_season_times;

/* The moon seen from (`latitude`, `longitude`) at `unix_seconds` (see
 * solvane::moonPosition).
 *   SOLVANE_OK               `*out` is set
 *   SOLVANE_INVALID_ARGUMENT `out` is NULL, a number is not finite, or
 *                            |latitude| > 90
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*out` (when not NULL) is all NaN. */
SOLVANE_API solvane_status solvane_moon_position(double latitude, double longitude,
                                                 double unix_seconds,
                                                 solvane_moon_place* out) SOLVANE_C_NOEXCEPT;

/* The moon's phase at `unix_seconds`, seen from the Earth's centre.
 *   SOLVANE_OK               `*out` is set
 *   SOLVANE_INVALID_ARGUMENT `out` is NULL, or the instant is not finite
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*out` (when not NULL) has NaN numbers,
 * phase SOLVANE_MOON_PHASE_NEW and waxing 0. */
SOLVANE_API solvane_status solvane_moon_illumination(double unix_seconds,
                                                     solvane_moon_light* out) SOLVANE_C_NOEXCEPT;

/* The first quarter `quarter` (or any, SOLVANE_MOON_QUARTER_ANY) strictly
 * after `after_unix_seconds`: its instant in `*when_unix_seconds` and, when
 * `found_quarter` is not NULL, which quarter it is (0 to 3).
 *   SOLVANE_OK               `*when_unix_seconds` is set
 *   SOLVANE_NOT_FOUND        the quarter falls outside the supported years
 *                            (the search stops at their end or start)
 *   SOLVANE_INVALID_ARGUMENT `when_unix_seconds` is NULL, `quarter` is not -1
 *                            to 3, or the instant is not finite
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*when_unix_seconds` (when not NULL) is NaN
 * and `*found_quarter` (when not NULL) is -1. */
SOLVANE_API solvane_status solvane_next_moon_quarter(double after_unix_seconds, int quarter,
                                                     double* when_unix_seconds,
                                                     int* found_quarter) SOLVANE_C_NOEXCEPT;

/* As solvane_next_moon_quarter, the last quarter strictly before
 * `before_unix_seconds`. */
SOLVANE_API solvane_status solvane_previous_moon_quarter(double before_unix_seconds, int quarter,
                                                         double* when_unix_seconds,
                                                         int* found_quarter) SOLVANE_C_NOEXCEPT;

/* The first moonrise or moonset strictly after `after_unix_seconds`, in
 * `direction` or in either, searched over at most 60 days; otherwise as
 * solvane_next_sun_crossing (SOLVANE_NOT_FOUND when there is none in that
 * span). */
SOLVANE_API solvane_status solvane_next_moon_crossing(double latitude, double longitude,
                                                      double after_unix_seconds, int direction,
                                                      double* when_unix_seconds,
                                                      int* crossing_direction) SOLVANE_C_NOEXCEPT;

/* As solvane_next_moon_crossing, the last crossing strictly before
 * `before_unix_seconds`. */
SOLVANE_API solvane_status solvane_previous_moon_crossing(
    double latitude, double longitude, double before_unix_seconds, int direction,
    double* when_unix_seconds, int* crossing_direction) SOLVANE_C_NOEXCEPT;

/* The first moonrise and the first moonset of one local calendar day, taken
 * as solvane_sun_times_for_day takes it; about once a month a day has only
 * one of them.
 *   SOLVANE_OK               `*out` holds the day
 *   SOLVANE_INVALID_ARGUMENT, SOLVANE_OUT_OF_RANGE, SOLVANE_UNKNOWN_ZONE,
 *   SOLVANE_OUT_OF_MEMORY    as for solvane_sun_times_for_day
 * On any status but SOLVANE_OK, `*out` (when not NULL) has state
 * SOLVANE_SUN_NO_ANSWER and every other field zero. */
SOLVANE_API solvane_status solvane_moon_times_for_day(double latitude, double longitude, int year,
                                                      int month, int day, const char* zone_name,
                                                      solvane_moon_times* out) SOLVANE_C_NOEXCEPT;

/* The moon's phase of one local calendar day (moonPhaseOfDay): a quarter's
 * phase when its instant falls in the day, else the phase between the
 * quarter before and the next (Lyon's 2026-06-30, Europe/Paris, is
 * SOLVANE_MOON_PHASE_FULL; the 29th SOLVANE_MOON_PHASE_WAXING_GIBBOUS).
 *   SOLVANE_OK               `*out` is set
 *   SOLVANE_INVALID_ARGUMENT `zone_name` or `out` is NULL, the date is not a
 *                            calendar date, or the zone skipped it
 *   SOLVANE_OUT_OF_RANGE     the date lies outside 1800-01-01 to 2200-12-31
 *   SOLVANE_UNKNOWN_ZONE, SOLVANE_OUT_OF_MEMORY as for solvane_sun_times_for_day
 * Since 1.2.0. */
SOLVANE_API solvane_status solvane_moon_phase_of_day(int year, int month, int day,
                                                     const char* zone_name,
                                                     solvane_moon_phase* out) SOLVANE_C_NOEXCEPT;

/* The equinoxes and solstices of `year` (1800 to 2200): the instants the
 * sun's apparent geocentric ecliptic longitude is 0, 90, 180, 270 degrees.
 *   SOLVANE_OK               `*out` is set
 *   SOLVANE_INVALID_ARGUMENT `out` is NULL
 *   SOLVANE_OUT_OF_RANGE     the year is outside 1800-2200
 * On any status but SOLVANE_OK, `*out` (when not NULL) is all NaN. */
SOLVANE_API solvane_status solvane_seasons(int year, solvane_season_times* out) SOLVANE_C_NOEXCEPT;

/* Every crossing of a local day. */

/* One crossing: its instant, with its fraction of a second, and its
 * direction (SOLVANE_SUN_RISING or SOLVANE_SUN_SETTING). */
typedef struct solvane_sun_crossing {
  double when_unix_seconds;
  solvane_sun_direction direction;
} solvane_sun_crossing;

/* No local day holds more crossings of one elevation than this. */
#define SOLVANE_MAX_SUN_CROSSINGS_IN_A_DAY 16

/* Every crossing of `elevation` over the local calendar day of
 * solvane_sun_times_for_day, in time order, also a second one in one
 * direction (Reykjavik's two sunsets on 29 June 2026): the first `capacity`
 * of them in `out`, and how many there are in `*count`. An `out` of
 * SOLVANE_MAX_SUN_CROSSINGS_IN_A_DAY always suffices.
 *   SOLVANE_OK               `*count` is set (0 for a day without a
 *                            crossing), and min(*count, capacity) elements of
 *                            `out` are written
 *   SOLVANE_INVALID_ARGUMENT `count` is NULL, `out` is NULL with a capacity,
 *                            or as for solvane_sun_times_for_day
 *   SOLVANE_OUT_OF_RANGE, SOLVANE_UNKNOWN_ZONE, SOLVANE_OUT_OF_MEMORY
 *                            as for solvane_sun_times_for_day
 * On any status but SOLVANE_OK, `*count` (when not NULL) is 0. */
SOLVANE_API solvane_status solvane_sun_crossings_for_day(double latitude, double longitude,
                                                         int year, int month, int day,
                                                         const char* zone_name, double elevation,
                                                         solvane_sun_crossing* out, size_t capacity,
                                                         size_t* count) SOLVANE_C_NOEXCEPT;

/* Where a zone's people are, and places by name (<solvane/Places.h>):
 * GeoNames' populated places (geonames.org, CC BY 4.0). Since 1.1.0. */

/* A zone's people: the point Solvane gives for them and the error of the
 * sun from it (minutes of |sunrise - sunrise| and |sunset - sunset| to each
 * person's own place, population-weighted), as solvane::ZonePeople. */
typedef struct solvane_zone_people_figures {
  double latitude, longitude; /* degrees */
  uint64_t population;
  double radius_km_p90;
  double sun_error_minutes_p50, sun_error_minutes_p90;
  double zone_tab_sun_error_minutes_p90;
} solvane_zone_people_figures;

/* A populated place, as solvane::Place. */
typedef struct solvane_place {
  char name[256]; /* UTF-8 */
  char country_code[4];
  char division_code[24]; /* GeoNames' first-level division, may be empty */
  double latitude, longitude;
  char zone_name[64];
  uint64_t population;
} solvane_place;

/* The people of the zone the NUL-terminated `zone_name` stands for, by the
 * rules of solvane_zone_location_for_name ("Asia/Calcutta" gives
 * Asia/Kolkata's).
 *   SOLVANE_OK               `*out` holds the answer
 *   SOLVANE_NOT_FOUND        a zone without people in the data (UTC,
 *                            Antarctica/Troll)
 *   SOLVANE_DATA_UNREADABLE  zone-people.tab cannot be read whole
 *   SOLVANE_UNKNOWN_ZONE     a name no zone has
 *   SOLVANE_INVALID_ARGUMENT `zone_name` or `out` is NULL
 *   SOLVANE_OUT_OF_MEMORY    as above
 * On any status but SOLVANE_OK, `*out` (when not NULL) holds NaN and 0. */
SOLVANE_API solvane_status solvane_zone_people(const char* zone_name,
                                               solvane_zone_people_figures* out) SOLVANE_C_NOEXCEPT;

/* The places of solvane::findPlaces(`text`, `capacity`): names equal to the
 * NUL-terminated `text`, then names it begins, each group most populous
 * first, case and accents ignored; "NAME, CC" keeps one country. The first
 * `capacity` of them in `out`, their number in `*count`.
 *   SOLVANE_OK               `*count` is set (0 when nothing matches, and for
 *                            empty, blank, non-UTF-8 or overlong text)
 *   SOLVANE_INVALID_ARGUMENT `text` or `count` is NULL, or `out` is NULL
 *                            with a capacity
 *   SOLVANE_BUFFER_TOO_SMALL a field of a place too long for solvane_place
 *                            (the data has none), rather than a cut one
 *   SOLVANE_DATA_UNREADABLE  places.tab or zone-people.tab cannot be read
 *                            whole
 *   SOLVANE_OUT_OF_MEMORY    as above
 * On any status but SOLVANE_OK, `*count` (when not NULL) is 0. */
SOLVANE_API solvane_status solvane_find_places(const char* text, solvane_place* out,
                                               size_t capacity, size_t* count) SOLVANE_C_NOEXCEPT;

/* The place nearest to (`latitude`, `longitude`) by great-circle distance.
 *   SOLVANE_OK               `*out` holds it
 *   SOLVANE_INVALID_ARGUMENT `out` is NULL, a number is not finite, or
 *                            |latitude| > 90
 *   SOLVANE_DATA_UNREADABLE  places.tab or zone-people.tab cannot be read
 *                            whole
 *   SOLVANE_OUT_OF_MEMORY    as above
 * On any status but SOLVANE_OK, `*out` (when not NULL) holds empty strings,
 * NaN coordinates and 0. */
SOLVANE_API solvane_status solvane_nearest_place(double latitude, double longitude,
                                                 solvane_place* out) SOLVANE_C_NOEXCEPT;

/* A coordinate read from text, as solvane::CoordinateReading. Since 1.1.0. */
typedef struct solvane_coordinate_reading {
  double latitude, longitude; /* degrees, north and east positive */
  /* Half the unit of the last digit given, in degrees, of the coarser of the
   * two angles ("48.85,2.3": 0.05; "+4852+00220": half a minute). */
  double rounding_degrees;
} solvane_coordinate_reading;

/* The NUL-terminated `text` read whole and strictly as a coordinate, as
 * solvane::coordinateFromString reads it: decimal degrees "LAT,LON"
 * ("48.8566,2.3522", spaces around each angle allowed) or ISO 6709 as
 * zone.tab writes it ("+4852+00220", "+404251-0740023"), the latitude in
 * [-90, 90], the longitude in [-180, 180]. Since 1.1.0.
 *   SOLVANE_OK               `*out` holds the coordinate
 *   SOLVANE_INVALID_ARGUMENT `text` or `out` is NULL, or `text` is no such
 *                            coordinate (a letter, a byte that is not ASCII,
 *                            an angle beyond its range, more than 200 bytes)
 * On any status but SOLVANE_OK, `*out` (when not NULL) holds NaN. */
SOLVANE_API solvane_status solvane_coordinate_from_string(
    const char* text, solvane_coordinate_reading* out) SOLVANE_C_NOEXCEPT;

/* ---- The observer and the sky it asks for (<solvane/Observer.h>) ----
 * Since 1.1.0. */

/* A point of a skyline: azimuth degrees east of north (taken modulo 360),
 * apparent elevation degrees [-90, 90] as seen from the observer's eye. */
typedef struct solvane_horizon_point {
  double azimuth;
  double elevation;
} solvane_horizon_point;

/* The observer of solvane::Observer: `height` metres above the horizon it
 * sees (not above sea level: a house on a plain at 1,600 m stands a few
 * metres above its horizon), >= 0; `horizon[0 .. horizon_count)` the
 * skyline (NULL and 0: a flat horizon); `temperature` (Celsius, above -273)
 * and `pressure` (hPa, >= 0; 0 is no atmosphere) scale the refraction, NaN
 * for the standard air's 10 C and 1010 hPa; `true_semidiameter` 1 for the
 * sun's semidiameter of the day instead of 16'. Wherever a function takes
 * a `const solvane_observer*`, NULL is the default observer (height 0, a
 * flat horizon, the standard air), whose answers are those of the
 * functions without one, and an observer out of these ranges is
 * SOLVANE_INVALID_ARGUMENT. */
typedef struct solvane_observer {
  double height;
  const solvane_horizon_point* horizon;
  size_t horizon_count;
  double temperature;
  double pressure;
  int true_semidiameter;
} solvane_observer;

/* As solvane_sun_position, seen by `observer`: `*elevation` the apparent
 * (refracted) elevation when `apparent` is 1, the true one when 0. */
SOLVANE_API solvane_status solvane_sun_position_seen(double latitude, double longitude,
                                                     double unix_seconds,
                                                     const solvane_observer* observer, int apparent,
                                                     double* elevation,
                                                     double* azimuth) SOLVANE_C_NOEXCEPT;

/* As solvane_sun_times_for_day, sunrise and sunset as `observer` sees them
 * (the sun's upper limb on its horizon). */
SOLVANE_API solvane_status solvane_sun_times_seen(double latitude, double longitude, int year,
                                                  int month, int day, const char* zone_name,
                                                  const solvane_observer* observer,
                                                  solvane_sun_times* out) SOLVANE_C_NOEXCEPT;

/* As solvane_sun_crossings_for_day, every sunrise and sunset as `observer`
 * sees them. */
SOLVANE_API solvane_status solvane_sun_crossings_seen(double latitude, double longitude, int year,
                                                      int month, int day, const char* zone_name,
                                                      const solvane_observer* observer,
                                                      solvane_sun_crossing* out, size_t capacity,
                                                      size_t* count) SOLVANE_C_NOEXCEPT;

/* As solvane_next_sun_crossing and solvane_previous_sun_crossing, the
 * sunrise or sunset as `observer` sees it. */
SOLVANE_API solvane_status solvane_next_sun_crossing_seen(
    double latitude, double longitude, double after_unix_seconds, const solvane_observer* observer,
    int direction, double* when_unix_seconds, int* crossing_direction) SOLVANE_C_NOEXCEPT;
SOLVANE_API solvane_status solvane_previous_sun_crossing_seen(
    double latitude, double longitude, double before_unix_seconds, const solvane_observer* observer,
    int direction, double* when_unix_seconds, int* crossing_direction) SOLVANE_C_NOEXCEPT;

/* As solvane_moon_position, seen by `observer`: the apparent elevation when
 * `apparent` is 1. */
SOLVANE_API solvane_status solvane_moon_position_seen(double latitude, double longitude,
                                                      double unix_seconds,
                                                      const solvane_observer* observer,
                                                      int apparent,
                                                      solvane_moon_place* out) SOLVANE_C_NOEXCEPT;

/* As solvane_moon_times_for_day, solvane_next_moon_crossing and
 * solvane_previous_moon_crossing, as `observer` sees the moon. */
SOLVANE_API solvane_status solvane_moon_times_seen(double latitude, double longitude, int year,
                                                   int month, int day, const char* zone_name,
                                                   const solvane_observer* observer,
                                                   solvane_moon_times* out) SOLVANE_C_NOEXCEPT;
SOLVANE_API solvane_status solvane_next_moon_crossing_seen(
    double latitude, double longitude, double after_unix_seconds, const solvane_observer* observer,
    int direction, double* when_unix_seconds, int* crossing_direction) SOLVANE_C_NOEXCEPT;
SOLVANE_API solvane_status solvane_previous_moon_crossing_seen(
    double latitude, double longitude, double before_unix_seconds, const solvane_observer* observer,
    int direction, double* when_unix_seconds, int* crossing_direction) SOLVANE_C_NOEXCEPT;

/* The sun's apparent geocentric coordinates of date (solvane::SunCoordinates). */
typedef struct solvane_sun_coordinates {
  double right_ascension;          /* degrees, [0, 360) */
  double declination;              /* degrees */
  double distance_au;              /* from the Earth's centre */
  double equation_of_time_minutes; /* apparent less mean solar time */
} solvane_sun_coordinates;

/* The sun's coordinates at `unix_seconds`.
 *   SOLVANE_OK               `*out` is set
 *   SOLVANE_INVALID_ARGUMENT `out` is NULL, or the instant is not finite
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*out` (when not NULL) is all NaN. */
SOLVANE_API solvane_status
solvane_sun_coordinates_at(double unix_seconds, solvane_sun_coordinates* out) SOLVANE_C_NOEXCEPT;

/* The first instant strictly after `after_unix_seconds` (before
 * `before_unix_seconds`), within two days, at which the sun's (the moon's)
 * azimuth is `azimuth` degrees east of north, in `*when_unix_seconds`.
 *   SOLVANE_OK               `*when_unix_seconds` is set
 *   SOLVANE_NOT_FOUND        the body does not reach that azimuth in those
 *                            two days (at 10 N in June the sun never stands
 *                            in the south)
 *   SOLVANE_INVALID_ARGUMENT `when_unix_seconds` is NULL, a number is not
 *                            finite, or |latitude| > 90
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*when_unix_seconds` (when not NULL) is NaN. */
SOLVANE_API solvane_status solvane_next_sun_azimuth(double latitude, double longitude,
                                                    double after_unix_seconds, double azimuth,
                                                    double* when_unix_seconds) SOLVANE_C_NOEXCEPT;
SOLVANE_API solvane_status
solvane_previous_sun_azimuth(double latitude, double longitude, double before_unix_seconds,
                             double azimuth, double* when_unix_seconds) SOLVANE_C_NOEXCEPT;
SOLVANE_API solvane_status solvane_next_moon_azimuth(double latitude, double longitude,
                                                     double after_unix_seconds, double azimuth,
                                                     double* when_unix_seconds) SOLVANE_C_NOEXCEPT;
SOLVANE_API solvane_status
solvane_previous_moon_azimuth(double latitude, double longitude, double before_unix_seconds,
                              double azimuth, double* when_unix_seconds) SOLVANE_C_NOEXCEPT;

/* The afternoon instant of the local day (as solvane_sun_times_for_day
 * takes it) at which an object's shadow is `ratio` times its height longer
 * than at solar noon (solvane::sunShadowTime; ratio 1 and 2 are the two Asr
 * conventions).
 *   SOLVANE_OK               `*when_unix_seconds` is set
 *   SOLVANE_NOT_FOUND        the sun does not stand above the horizon at
 *                            noon, or does not reach the elevation that day
 *   SOLVANE_INVALID_ARGUMENT `when_unix_seconds` is NULL, `ratio` not finite
 *                            or not above 0, or as for
 *                            solvane_sun_times_for_day
 *   SOLVANE_OUT_OF_RANGE, SOLVANE_UNKNOWN_ZONE, SOLVANE_OUT_OF_MEMORY
 *                            as for solvane_sun_times_for_day
 * On any status but SOLVANE_OK, `*when_unix_seconds` (when not NULL) is NaN. */
SOLVANE_API solvane_status solvane_sun_shadow_time(double latitude, double longitude, int year,
                                                   int month, int day, const char* zone_name,
                                                   double ratio,
                                                   double* when_unix_seconds) SOLVANE_C_NOEXCEPT;

/* The moon's bright limb: its position angle from the celestial north
 * through the east (solvane::moonBrightLimbAngle, geocentric), and from the
 * zenith of (`latitude`, `longitude`) (solvane::moonBrightLimbZenithAngle),
 * degrees.
 *   SOLVANE_OK               `*degrees` is set
 *   SOLVANE_INVALID_ARGUMENT `degrees` is NULL, a number is not finite, or
 *                            |latitude| > 90
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*degrees` (when not NULL) is NaN. */
SOLVANE_API solvane_status solvane_moon_bright_limb_angle(double unix_seconds,
                                                          double* degrees) SOLVANE_C_NOEXCEPT;
SOLVANE_API solvane_status solvane_moon_bright_limb_zenith_angle(
    double latitude, double longitude, double unix_seconds, double* degrees) SOLVANE_C_NOEXCEPT;

/* The moon on the meridian (solvane::MoonTransit). */
typedef struct solvane_moon_transit {
  double when_unix_seconds;
  double elevation; /* degrees, topocentric true elevation then */
} solvane_moon_transit;

/* The first upper (`lower` 0) or lower (`lower` 1) transit of the moon
 * strictly after `after_unix_seconds`, within two days.
 *   SOLVANE_OK               `*out` is set
 *   SOLVANE_NOT_FOUND        none before the end of the supported years
 *   SOLVANE_INVALID_ARGUMENT `out` is NULL, `lower` is not 0 or 1, a number
 *                            is not finite, or |latitude| > 90
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*out` (when not NULL) is all NaN. */
SOLVANE_API solvane_status solvane_next_moon_transit(double latitude, double longitude,
                                                     double after_unix_seconds, int lower,
                                                     solvane_moon_transit* out) SOLVANE_C_NOEXCEPT;

/* A perigee or an apogee (solvane::MoonApsis). */
typedef struct solvane_moon_apsis {
  double when_unix_seconds;
  int perigee; /* 1 perigee, 0 apogee */
  double distance_km;
  double diameter_degrees;
} solvane_moon_apsis;

/* The first perigee or apogee strictly after `after_unix_seconds`.
 *   SOLVANE_OK               `*out` is set
 *   SOLVANE_NOT_FOUND        none before the end of the supported years
 *   SOLVANE_INVALID_ARGUMENT `out` is NULL, or the instant is not finite
 *   SOLVANE_OUT_OF_RANGE     the instant lies outside the supported years
 * On any status but SOLVANE_OK, `*out` (when not NULL) has NaN numbers and
 * perigee 0. */
SOLVANE_API solvane_status solvane_next_moon_apsis(double after_unix_seconds,
                                                   solvane_moon_apsis* out) SOLVANE_C_NOEXCEPT;
/* The `capacity` places nearest to (`latitude`, `longitude`), nearest first
 * (the first is solvane_nearest_place's), in `out`, their number in `*count`.
 *   SOLVANE_OK               `*count` is set
 *   SOLVANE_INVALID_ARGUMENT `count` is NULL, `out` is NULL with a capacity,
 *                            a number is not finite, or |latitude| > 90
 *   SOLVANE_BUFFER_TOO_SMALL, SOLVANE_DATA_UNREADABLE, SOLVANE_OUT_OF_MEMORY
 *                            as for solvane_find_places
 * On any status but SOLVANE_OK, `*count` (when not NULL) is 0. Since 1.2.0. */
SOLVANE_API solvane_status solvane_nearest_places(double latitude, double longitude,
                                                  solvane_place* out, size_t capacity,
                                                  size_t* count) SOLVANE_C_NOEXCEPT;

/* The tables a place function reads, as solvane::PlaceData. Since 1.2.0. */
typedef enum solvane_place_data {
  SOLVANE_PLACE_DATA_ZONE_PEOPLE = 0, /* zone-people.tab (solvane_zone_people) */
  SOLVANE_PLACE_DATA_PLACES = 1       /* and places.tab (find, nearest) */
} solvane_place_data;

/* Why a table cannot be read, as solvane::PlaceDataFaultKind. */
typedef enum solvane_place_data_fault_kind {
  SOLVANE_PLACE_DATA_MISSING = 0,
  SOLVANE_PLACE_DATA_UNREADABLE = 1,
  SOLVANE_PLACE_DATA_TOO_LARGE = 2,
  SOLVANE_PLACE_DATA_NOT_UTF8 = 3,
  SOLVANE_PLACE_DATA_DAMAGED = 4
} solvane_place_data_fault_kind;

/* solvane::placeDataFault(`data`): why the tables of `data` cannot be used.
 *   SOLVANE_OK               they read whole: `*kind` is -1 and `buffer`
 *                            empty
 *   SOLVANE_DATA_UNREADABLE  `*kind` says why and `buffer` holds the table's
 *                            path, the line (when one is at fault) and the
 *                            reason, "FILE:LINE: REASON" or "FILE: REASON"
 *   SOLVANE_INVALID_ARGUMENT `kind` or `buffer` is NULL, or `data` is out
 *                            of its list
 *   SOLVANE_BUFFER_TOO_SMALL the text and its NUL exceed `size` (`*kind` is
 *                            set all the same)
 *   SOLVANE_OUT_OF_MEMORY    as above
 * Since 1.2.0. */
SOLVANE_API solvane_status solvane_place_data_fault(solvane_place_data data, int* kind,
                                                    char* buffer, size_t size) SOLVANE_C_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* SOLVANE_SOLVANE_C_H_ */
