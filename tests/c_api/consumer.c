/* A C99 program over <solvane/solvane_c.h> as installed: each function's
 * answer for a few places and days, and its answer to bad input. Run with
 * TZ=Asia/Tokyo and the test vectors as its argument:
 *
 *   consumer tests/vectors/vectors.csv
 *
 * SOLVANE_EXPECTED_VERSION is the installed package's version. Reference
 * instants are the test vectors every binding's tests read (written from
 * PyEphem by tests/vectors/make_vectors.py); the library's accuracy is
 * tested in C++, so a minute's tolerance here tells only that the right
 * event of the right day in the right zone came through the interface. */
#include <solvane/solvane_c.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

static const double kTolerance = 60.0; /* seconds */

/* One row of the test vectors: kind,label,latitude,longitude,zone,when,
 * elevation,values (blank-separated, "-" for none, "<time>:<r|s>" for a
 * crossing). */
typedef struct {
  char kind[32];
  char label[48];
  double values[8];
  int present[8];
  int count;
} test_vector;

static test_vector vectors[64];
static int vector_count = 0;

/* The field of `line` after `n` commas, up to the next, into `out`. */
static void field(const char* line, int n, char* out, size_t size) {
  size_t length = 0;
  while (n > 0 && *line != '\0') {
    if (*line++ == ',') --n;
  }
  while (line[length] != '\0' && line[length] != ',' && line[length] != '\n') ++length;
  if (length >= size) length = size - 1;
  memcpy(out, line, length);
  out[length] = '\0';
}

static int read_vectors(const char* path) {
  char line[512];
  FILE* in = fopen(path, "r");
  if (in == NULL) return 0;
  while (fgets(line, sizeof line, in) != NULL && vector_count < 64) {
    test_vector* v = &vectors[vector_count];
    char values[256];
    char* token;
    if (line[0] == '#' || line[0] == '\n') continue;
    field(line, 0, v->kind, sizeof v->kind);
    field(line, 1, v->label, sizeof v->label);
    field(line, 7, values, sizeof values);
    v->count = 0;
    for (token = strtok(values, " "); token != NULL && v->count < 8; token = strtok(NULL, " ")) {
      v->present[v->count] = strcmp(token, "-") != 0;
      v->values[v->count] = v->present[v->count] ? strtod(token, NULL) : NAN;
      ++v->count;
    }
    ++vector_count;
  }
  fclose(in);
  return vector_count > 0;
}

/* Value `i` of the vector `kind`, `label`; NaN (and a failed check) when
 * the file has none. */
static double vector(const char* kind, const char* label, int i) {
  int k;
  for (k = 0; k < vector_count; ++k) {
    if (strcmp(vectors[k].kind, kind) == 0 && strcmp(vectors[k].label, label) == 0 &&
        i < vectors[k].count && vectors[k].present[i]) {
      return vectors[k].values[i];
    }
  }
  fprintf(stderr, "no test vector %s, %s, %d\n", kind, label, i);
  ++failures;
  return NAN;
}

static int near_instant(int64_t when, double reference) {
  return fabs((double)when - reference) <= kTolerance;
}

static void check_version(void) { CHECK(strcmp(solvane_version(), SOLVANE_EXPECTED_VERSION) == 0); }

/* Each status has its own message; a value that is none has a fixed one. */
static void check_status_messages(void) {
  const solvane_status statuses[] = {SOLVANE_OK,
                                     SOLVANE_NOT_FOUND,
                                     SOLVANE_INVALID_ARGUMENT,
                                     SOLVANE_BUFFER_TOO_SMALL,
                                     SOLVANE_OUT_OF_RANGE,
                                     SOLVANE_UNKNOWN_ZONE,
                                     SOLVANE_OUT_OF_MEMORY,
                                     SOLVANE_DATA_UNREADABLE};
  const size_t count = sizeof statuses / sizeof statuses[0];
  const char* unknown = solvane_status_message((solvane_status)1000);
  size_t i, j;
  CHECK(unknown != NULL && strcmp(unknown, solvane_status_message((solvane_status)-1)) == 0);
  for (i = 0; i < count; ++i) {
    const char* message = solvane_status_message(statuses[i]);
    CHECK(message != NULL && message[0] != '\0' && strcmp(message, unknown) != 0);
    for (j = 0; j < i; ++j) CHECK(strcmp(message, solvane_status_message(statuses[j])) != 0);
  }
  /* The values 1.0.0 had keep their numbers. */
  CHECK(SOLVANE_OK == 0 && SOLVANE_NOT_FOUND == 1 && SOLVANE_INVALID_ARGUMENT == 2);
}

static void check_system_zone_name(void) {
  char name[64];
  char small[5] = "xxxx";
  CHECK(solvane_system_zone_name(name, sizeof name) == SOLVANE_OK);
  CHECK(strcmp(name, "Asia/Tokyo") == 0);
  /* "Asia/Tokyo" and its NUL are 11 bytes. */
  CHECK(solvane_system_zone_name(name, 11) == SOLVANE_OK);
  CHECK(solvane_system_zone_name(name, 10) == SOLVANE_BUFFER_TOO_SMALL);
  CHECK(name[0] == '\0');
  CHECK(solvane_system_zone_name(small, 0) == SOLVANE_BUFFER_TOO_SMALL);
  CHECK(small[0] == 'x');
  CHECK(solvane_system_zone_name(NULL, 64) == SOLVANE_INVALID_ARGUMENT);
}

static void check_zone_location(void) {
  solvane_zone_location location;
  char long_name[200];
  char text[16];

  CHECK(solvane_zone_location_for_name("Asia/Tokyo", &location) == SOLVANE_OK);
  CHECK(strcmp(location.zone_name, "Asia/Tokyo") == 0);
  CHECK(strcmp(location.country_code, "JP") == 0);
  CHECK(fabs(location.latitude - (35.0 + 39.0 / 60 + 16.0 / 3600)) < 1e-9);
  CHECK(fabs(location.longitude - (139.0 + 44.0 / 60 + 41.0 / 3600)) < 1e-9);

  /* Old names resolve to the zone they stand for. */
  CHECK(solvane_zone_location_for_name("US/Eastern", &location) == SOLVANE_OK);
  CHECK(strcmp(location.zone_name, "America/New_York") == 0);
  CHECK(strcmp(location.country_code, "US") == 0);
  CHECK(solvane_zone_location_for_name("Asia/Calcutta", &location) == SOLVANE_OK);
  CHECK(strcmp(location.zone_name, "Asia/Kolkata") == 0);
  CHECK(strcmp(location.country_code, "IN") == 0);

  /* zone.tab's ISO 6709 text, the longest form (15 bytes), and an old name's. */
  CHECK(solvane_zone_iso6709("Asia/Tokyo", text, sizeof text) == SOLVANE_OK);
  CHECK(strcmp(text, "+353916+1394441") == 0);
  CHECK(solvane_zone_iso6709("US/Eastern", text, sizeof text) == SOLVANE_OK);
  CHECK(strcmp(text, "+404251-0740023") == 0);
  CHECK(solvane_zone_iso6709("Asia/Tokyo", text, 15) == SOLVANE_BUFFER_TOO_SMALL &&
        text[0] == '\0');
  CHECK(solvane_zone_iso6709("UTC", text, sizeof text) == SOLVANE_NOT_FOUND && text[0] == '\0');
  CHECK(solvane_zone_iso6709("asia/tokyo", text, sizeof text) == SOLVANE_UNKNOWN_ZONE);
  CHECK(solvane_zone_iso6709(NULL, text, sizeof text) == SOLVANE_INVALID_ARGUMENT);

  /* zone.tab's country code alone: a link's (the "#=" target's, IS, not
   * Africa/Abidjan's CI), the buffer's bound, and each failure. */
  CHECK(solvane_zone_country_code("Iceland", text, sizeof text) == SOLVANE_OK);
  CHECK(strcmp(text, "IS") == 0);
  CHECK(solvane_zone_country_code("Asia/Tokyo", text, 3) == SOLVANE_OK && strcmp(text, "JP") == 0);
  CHECK(solvane_zone_country_code("Asia/Tokyo", text, 2) == SOLVANE_BUFFER_TOO_SMALL &&
        text[0] == '\0');
  CHECK(solvane_zone_country_code("UTC", text, sizeof text) == SOLVANE_NOT_FOUND &&
        text[0] == '\0');
  CHECK(solvane_zone_country_code("asia/tokyo", text, sizeof text) == SOLVANE_UNKNOWN_ZONE);
  CHECK(solvane_zone_country_code("Asia/Tokyo", NULL, 3) == SOLVANE_INVALID_ARGUMENT);

  /* No place: the answer is cleared. */
  CHECK(solvane_zone_location_for_name("UTC", &location) == SOLVANE_NOT_FOUND);
  CHECK(location.zone_name[0] == '\0' && location.country_code[0] == '\0');
  CHECK(isnan(location.latitude) && isnan(location.longitude));
  CHECK(solvane_zone_location_for_name("Etc/GMT+5", &location) == SOLVANE_NOT_FOUND);
  /* No zone at all. */
  CHECK(solvane_zone_location_for_name("asia/tokyo", &location) == SOLVANE_UNKNOWN_ZONE);
  CHECK(solvane_zone_location_for_name("", &location) == SOLVANE_UNKNOWN_ZONE);
  memset(long_name, 'A', sizeof long_name - 1);
  long_name[sizeof long_name - 1] = '\0';
  CHECK(solvane_zone_location_for_name(long_name, &location) == SOLVANE_UNKNOWN_ZONE);

  CHECK(solvane_zone_location_for_name(NULL, &location) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_zone_location_for_name("Asia/Tokyo", NULL) == SOLVANE_INVALID_ARGUMENT);
}

static void check_country_name(void) {
  char name[128];
  CHECK(solvane_country_name("JP", name, sizeof name) == SOLVANE_OK);
  CHECK(strcmp(name, "Japan") == 0);
  CHECK(solvane_country_name("JP", name, 5) == SOLVANE_BUFFER_TOO_SMALL);
  CHECK(name[0] == '\0');
  strcpy(name, "x");
  CHECK(solvane_country_name("ZZ", name, sizeof name) == SOLVANE_NOT_FOUND);
  CHECK(name[0] == '\0');
  CHECK(solvane_country_name(NULL, name, sizeof name) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_country_name("JP", NULL, 8) == SOLVANE_INVALID_ARGUMENT);
}

static void check_sun_position(void) {
  const double noon = 1774008000.0; /* 2026-03-20 12:00:00 UTC */
  double elevation = 0, azimuth = 0;
  solvane_sun_phase phase = SOLVANE_SUN_DAY;

  CHECK(solvane_sun_position(48.8667, 2.3333, noon, &elevation, &azimuth) == SOLVANE_OK);
  CHECK(fabs(elevation - vector("sun_position", "paris", 0)) < 0.01);
  CHECK(fabs(azimuth - vector("sun_position", "paris", 1)) < 0.01);
  CHECK(solvane_sun_phase_at(48.8667, 2.3333, noon, &phase) == SOLVANE_OK);
  CHECK(phase == SOLVANE_SUN_DAY);
  /* Tokyo at local midnight in June: the sun some 30 degrees down. */
  CHECK(solvane_sun_phase_at(35.6544, 139.7447, 1781967600.0, &phase) == SOLVANE_OK);
  CHECK(phase == SOLVANE_SUN_NIGHT);

  CHECK(solvane_sun_position(NAN, 2.3333, noon, &elevation, &azimuth) == SOLVANE_INVALID_ARGUMENT);
  CHECK(isnan(elevation) && isnan(azimuth));
  CHECK(solvane_sun_position(48.8667, INFINITY, noon, &elevation, &azimuth) ==
        SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_position(48.8667, 2.3333, NAN, &elevation, &azimuth) ==
        SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_position(90.5, 2.3333, noon, &elevation, &azimuth) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_position(48.8667, 2.3333, 1e300, &elevation, &azimuth) == SOLVANE_OUT_OF_RANGE);
  /* 1799-12-31 23:59:59 UTC and 2201-01-01 00:00:00 UTC */
  CHECK(solvane_sun_position(48.8667, 2.3333, -5364662401.0, &elevation, &azimuth) ==
        SOLVANE_OUT_OF_RANGE);
  CHECK(solvane_sun_position(48.8667, 2.3333, 7289654400.0, &elevation, &azimuth) ==
        SOLVANE_OUT_OF_RANGE);
  CHECK(solvane_sun_phase_at(48.8667, 2.3333, 7289654400.0, &phase) == SOLVANE_OUT_OF_RANGE);
  CHECK(solvane_sun_position(48.8667, 2.3333, noon, NULL, &azimuth) == SOLVANE_INVALID_ARGUMENT);
  CHECK(isnan(azimuth));
  CHECK(solvane_sun_position(48.8667, 2.3333, noon, &elevation, NULL) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_phase_at(NAN, 0, noon, &phase) == SOLVANE_INVALID_ARGUMENT);
  CHECK(phase == SOLVANE_SUN_NIGHT);
  CHECK(solvane_sun_phase_at(0, 0, noon, NULL) == SOLVANE_INVALID_ARGUMENT);
}

/* The bulk form agrees with the single one, entry for entry and to the bit,
 * with NaN entries for instants it cannot answer. */
static void check_sun_positions(void) {
  const double instants[4] = {1774008000.0, NAN, 1e12, 1774008000.5};
  solvane_sun_angles out[4];
  double elevation = 0, azimuth = 0;

  CHECK(solvane_sun_positions(48.8667, 2.3333, instants, 4, out) == SOLVANE_OK);
  CHECK(solvane_sun_position(48.8667, 2.3333, instants[0], &elevation, &azimuth) == SOLVANE_OK);
  CHECK(out[0].elevation == elevation && out[0].azimuth == azimuth);
  CHECK(isnan(out[1].elevation) && isnan(out[1].azimuth));
  CHECK(isnan(out[2].elevation) && isnan(out[2].azimuth));
  CHECK(solvane_sun_position(48.8667, 2.3333, instants[3], &elevation, &azimuth) == SOLVANE_OK);
  CHECK(out[3].elevation == elevation && out[3].azimuth == azimuth);

  CHECK(solvane_sun_positions(90.5, 2.3333, instants, 4, out) == SOLVANE_INVALID_ARGUMENT);
  CHECK(isnan(out[0].elevation) && isnan(out[3].azimuth));
  CHECK(solvane_sun_positions(48.8667, 2.3333, NULL, 4, out) == SOLVANE_INVALID_ARGUMENT);
  CHECK(isnan(out[0].elevation));
  CHECK(solvane_sun_positions(48.8667, 2.3333, instants, 4, NULL) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_positions(48.8667, 2.3333, NULL, 0, NULL) == SOLVANE_OK);
}

static void check_sun_times(void) {
  solvane_sun_times times;
  solvane_sun_times fixed;

  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OK);
  CHECK(times.state == SOLVANE_SUN_CROSSES && times.has_rising && times.has_setting);
  CHECK(near_instant(times.rising, vector("sun_times", "tokyo", 0)));
  CHECK(near_instant(times.setting, vector("sun_times", "tokyo", 1)));
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Asia/Tokyo",
                                  SOLVANE_CIVIL_TWILIGHT_ELEVATION, &times) == SOLVANE_OK);
  CHECK(near_instant(times.rising, vector("sun_times", "tokyo civil", 0)));
  CHECK(near_instant(times.setting, vector("sun_times", "tokyo civil", 1)));

  /* A fixed offset of the same +09:00 gives the same day, to the second. */
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OK);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Etc/GMT-9",
                                  SOLVANE_SUNRISE_ELEVATION, &fixed) == SOLVANE_OK);
  CHECK(fixed.rising == times.rising && fixed.setting == times.setting);
  CHECK(solvane_sun_times_for_day(0, 0, 2026, 3, 20, "UTC", SOLVANE_SUNRISE_ELEVATION, &times) ==
        SOLVANE_OK);
  CHECK(times.has_rising && times.has_setting && times.rising < times.setting);

  /* The day New York's clocks go forward. */
  CHECK(solvane_sun_times_for_day(40.7142, -74.0064, 2026, 3, 8, "America/New_York",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OK);
  CHECK(near_instant(times.rising, vector("sun_times", "new york", 0)));
  CHECK(near_instant(times.setting, vector("sun_times", "new york", 1)));

  /* Tromso: polar day in June; in December no sunrise, but civil twilight. */
  CHECK(solvane_sun_times_for_day(69.6496, 18.956, 2026, 6, 21, "Europe/Oslo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OK);
  CHECK(times.state == SOLVANE_SUN_ALWAYS_ABOVE && !times.has_rising && !times.has_setting);
  CHECK(solvane_sun_times_for_day(69.6496, 18.956, 2026, 12, 21, "Europe/Oslo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OK);
  CHECK(times.state == SOLVANE_SUN_ALWAYS_BELOW && !times.has_rising && !times.has_setting);
  CHECK(solvane_sun_times_for_day(69.6496, 18.956, 2026, 12, 21, "Europe/Oslo",
                                  SOLVANE_CIVIL_TWILIGHT_ELEVATION, &times) == SOLVANE_OK);
  CHECK(times.state == SOLVANE_SUN_CROSSES);
  CHECK(near_instant(times.rising, vector("sun_times", "tromso civil winter", 0)));
  CHECK(near_instant(times.setting, vector("sun_times", "tromso civil winter", 1)));

  /* The last local date of the supported years west of UTC and the first
   * east of it are answered; a date the zone skipped is not. */
  CHECK(solvane_sun_times_for_day(34.0522, -118.2437, 2200, 12, 31, "America/Los_Angeles",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OK);
  CHECK(times.has_rising && times.has_setting && times.setting > 7289654400);
  CHECK(solvane_sun_times_for_day(59.9139, 10.7522, 1800, 1, 1, "Europe/Oslo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OK);
  CHECK(times.has_rising && times.has_setting);
  times.has_rising = 1;
  CHECK(solvane_sun_times_for_day(-13.8333, -171.7667, 2011, 12, 30, "Pacific/Apia",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_INVALID_ARGUMENT);
  CHECK(times.has_rising == 0 && times.rising == 0 && times.state == SOLVANE_SUN_NO_ANSWER);
  CHECK(solvane_sun_times_for_day(-13.8333, -171.7667, 2011, 12, 31, "Pacific/Apia",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OK);

  /* Every crossing of a day: Reykjavik sets twice on 29 June 2026
   * (the test vectors). */
  {
    solvane_sun_crossing all[SOLVANE_MAX_SUN_CROSSINGS_IN_A_DAY];
    size_t count = 99;
    CHECK(solvane_sun_crossings_for_day(64.1466, -21.9426, 2026, 6, 29, "Atlantic/Reykjavik",
                                        SOLVANE_SUNRISE_ELEVATION, all,
                                        SOLVANE_MAX_SUN_CROSSINGS_IN_A_DAY, &count) == SOLVANE_OK);
    CHECK(count == 3);
    CHECK(all[0].direction == SOLVANE_SUN_SETTING && all[1].direction == SOLVANE_SUN_RISING &&
          all[2].direction == SOLVANE_SUN_SETTING);
    CHECK(fabs(all[0].when_unix_seconds - vector("sun_crossings", "reykjavik", 0)) < 10 &&
          fabs(all[2].when_unix_seconds - vector("sun_crossings", "reykjavik", 2)) < 10);
    CHECK(solvane_sun_crossings_for_day(64.1466, -21.9426, 2026, 6, 29, "Atlantic/Reykjavik",
                                        SOLVANE_SUNRISE_ELEVATION, NULL, 0, &count) == SOLVANE_OK);
    CHECK(count == 3);
    CHECK(solvane_sun_crossings_for_day(64.1466, -21.9426, 2026, 6, 29, "Atlantic/Reykjavik",
                                        SOLVANE_SUNRISE_ELEVATION, NULL, 2,
                                        &count) == SOLVANE_INVALID_ARGUMENT);
    CHECK(count == 0);
    CHECK(solvane_sun_crossings_for_day(-13.8333, -171.7667, 2011, 12, 30, "Pacific/Apia",
                                        SOLVANE_SUNRISE_ELEVATION, all, 4,
                                        &count) == SOLVANE_INVALID_ARGUMENT);
    CHECK(solvane_sun_crossings_for_day(78.2232, 15.6267, 2026, 6, 29, "Arctic/Longyearbyen",
                                        SOLVANE_SUNRISE_ELEVATION, all, 4, &count) == SOLVANE_OK);
    CHECK(count == 0);
  }

  /* Bad input: the answer is all zero. */
  times.has_rising = 1;
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Not/AZone",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_UNKNOWN_ZONE);
  CHECK(times.has_rising == 0 && times.rising == 0 && times.state == SOLVANE_SUN_NO_ANSWER);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 1799, 12, 31, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OUT_OF_RANGE);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2201, 1, 1, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OUT_OF_RANGE);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 21, NULL, SOLVANE_SUNRISE_ELEVATION,
                                  &times) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 2, 29, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 13, 1, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 0, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2147483647, 6, 1, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_OUT_OF_RANGE);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Asia/Tokyo", NAN, &times) ==
        SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_times_for_day(NAN, 139.7447, 2026, 6, 21, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_times_for_day(-91, 139.7447, 2026, 6, 21, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, &times) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_sun_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Asia/Tokyo",
                                  SOLVANE_SUNRISE_ELEVATION, NULL) == SOLVANE_INVALID_ARGUMENT);
}

static void check_crossings(void) {
  const double after = 1782000000.0; /* 2026-06-21 00:00:00 UTC, 09:00 in Tokyo */
  double when = 0;
  int direction = 7;

  /* In the morning the next crossing either way is the sunset. */
  CHECK(solvane_next_sun_crossing(35.6544, 139.7447, after, SOLVANE_SUNRISE_ELEVATION,
                                  SOLVANE_SUN_EITHER, &when, &direction) == SOLVANE_OK);
  CHECK(fabs(when - vector("sun_times", "tokyo", 1)) <= kTolerance &&
        direction == SOLVANE_SUN_SETTING);
  CHECK(solvane_next_sun_crossing(35.6544, 139.7447, after, SOLVANE_SUNRISE_ELEVATION,
                                  SOLVANE_SUN_SETTING, &when, NULL) == SOLVANE_OK);
  CHECK(fabs(when - vector("sun_times", "tokyo", 1)) <= kTolerance);
  /* The next sunrise is a day after the last one. */
  CHECK(solvane_next_sun_crossing(35.6544, 139.7447, after, SOLVANE_SUNRISE_ELEVATION,
                                  SOLVANE_SUN_RISING, &when, &direction) == SOLVANE_OK);
  CHECK(fabs(when - (vector("sun_times", "tokyo", 0) + 86400)) <= kTolerance &&
        direction == SOLVANE_SUN_RISING);
  CHECK(solvane_previous_sun_crossing(35.6544, 139.7447, after, SOLVANE_SUNRISE_ELEVATION,
                                      SOLVANE_SUN_EITHER, &when, &direction) == SOLVANE_OK);
  CHECK(fabs(when - vector("sun_times", "tokyo", 0)) <= kTolerance &&
        direction == SOLVANE_SUN_RISING);

  /* At the North Pole the sun never climbs 30 degrees. */
  CHECK(solvane_next_sun_crossing(90, 0, after, 30.0, SOLVANE_SUN_EITHER, &when, &direction) ==
        SOLVANE_NOT_FOUND);
  CHECK(isnan(when) && direction == -1);

  CHECK(solvane_next_sun_crossing(35.6544, 139.7447, after, SOLVANE_SUNRISE_ELEVATION, 2, &when,
                                  &direction) == SOLVANE_INVALID_ARGUMENT);
  CHECK(isnan(when) && direction == -1);
  CHECK(solvane_next_sun_crossing(35.6544, 139.7447, after, SOLVANE_SUNRISE_ELEVATION, -2, &when,
                                  NULL) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_next_sun_crossing(35.6544, 139.7447, NAN, SOLVANE_SUNRISE_ELEVATION,
                                  SOLVANE_SUN_EITHER, &when, NULL) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_next_sun_crossing(35.6544, 139.7447, after, NAN, SOLVANE_SUN_EITHER, &when, NULL) ==
        SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_next_sun_crossing(NAN, 139.7447, after, SOLVANE_SUNRISE_ELEVATION,
                                  SOLVANE_SUN_EITHER, &when, NULL) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_next_sun_crossing(35.6544, 139.7447, after, SOLVANE_SUNRISE_ELEVATION,
                                  SOLVANE_SUN_EITHER, NULL,
                                  &direction) == SOLVANE_INVALID_ARGUMENT);
  CHECK(direction == -1);
  CHECK(solvane_previous_sun_crossing(35.6544, 139.7447, -1e300, SOLVANE_SUNRISE_ELEVATION,
                                      SOLVANE_SUN_EITHER, &when, NULL) == SOLVANE_OUT_OF_RANGE);
}

/* The moon and the seasons, against the test vectors. */
static void check_moon(void) {
  const double when = 1774008000.0; /* 2026-03-20 12:00:00 UTC */
  solvane_moon_place place;
  solvane_moon_light light;
  solvane_moon_times times;
  solvane_season_times seasons;
  double at = 0;
  int kind = 7;

  CHECK(solvane_moon_position(48.8667, 2.3333, when, &place) == SOLVANE_OK);
  CHECK(fabs(place.elevation - vector("moon_position", "paris", 0)) < 0.01 &&
        fabs(place.azimuth - vector("moon_position", "paris", 1)) < 0.01);
  CHECK(solvane_moon_illumination(when, &light) == SOLVANE_OK);
  CHECK(fabs(light.fraction - vector("moon_illumination", "new", 0)) < 0.0005 &&
        light.phase == SOLVANE_MOON_PHASE_NEW && light.waxing == 1);
  CHECK(solvane_next_moon_quarter(when, SOLVANE_MOON_QUARTER_FULL, &at, &kind) == SOLVANE_OK);
  CHECK(fabs(at - vector("next_moon_quarter", "full", 0)) <= kTolerance &&
        kind == SOLVANE_MOON_QUARTER_FULL);
  CHECK(solvane_previous_moon_quarter(when, SOLVANE_MOON_QUARTER_ANY, &at, &kind) == SOLVANE_OK);
  CHECK(fabs(at - vector("previous_moon_quarter", "new", 0)) <= kTolerance &&
        kind == SOLVANE_MOON_QUARTER_NEW);

  /* Tokyo, 2026-06-21: moonrise late in the morning, moonset before midnight. */
  CHECK(solvane_moon_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Asia/Tokyo", &times) ==
        SOLVANE_OK);
  CHECK(times.state == SOLVANE_SUN_CROSSES && times.has_rising && times.has_setting);
  CHECK(near_instant(times.rising, vector("moon_times", "tokyo", 0)));
  CHECK(near_instant(times.setting, vector("moon_times", "tokyo", 1)));
  CHECK(solvane_next_moon_crossing(35.6544, 139.7447, 1782000000.0, SOLVANE_SUN_EITHER, &at,
                                   &kind) == SOLVANE_OK);
  CHECK(fabs(at - vector("moon_times", "tokyo", 0)) <= kTolerance && kind == SOLVANE_SUN_RISING);
  CHECK(solvane_previous_moon_crossing(35.6544, 139.7447, 1782060000.0, SOLVANE_SUN_RISING, &at,
                                       NULL) == SOLVANE_OK);
  CHECK(fabs(at - vector("moon_times", "tokyo", 0)) <= kTolerance);

  CHECK(solvane_seasons(2026, &seasons) == SOLVANE_OK);
  CHECK(fabs(seasons.march_equinox - vector("seasons", "2026", 0)) <= kTolerance);
  CHECK(fabs(seasons.december_solstice - vector("seasons", "2026", 3)) <= kTolerance);

  /* Bad input. */
  CHECK(solvane_moon_position(NAN, 0, when, &place) == SOLVANE_INVALID_ARGUMENT);
  CHECK(isnan(place.elevation) && isnan(place.distance));
  CHECK(solvane_moon_position(0, 0, when, NULL) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_moon_illumination(1e300, &light) == SOLVANE_OUT_OF_RANGE);
  CHECK(isnan(light.fraction) && light.waxing == 0);
  CHECK(solvane_next_moon_quarter(when, 4, &at, &kind) == SOLVANE_INVALID_ARGUMENT);
  CHECK(isnan(at) && kind == -1);
  CHECK(solvane_next_moon_quarter(when, -1, NULL, &kind) == SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_next_moon_crossing(91, 0, when, SOLVANE_SUN_EITHER, &at, &kind) ==
        SOLVANE_INVALID_ARGUMENT);
  CHECK(isnan(at) && kind == -1);
  CHECK(solvane_next_moon_crossing(0, 0, when, 2, &at, NULL) == SOLVANE_INVALID_ARGUMENT);
  times.has_rising = 1;
  CHECK(solvane_moon_times_for_day(35.6544, 139.7447, 2026, 6, 21, "Not/AZone", &times) ==
        SOLVANE_UNKNOWN_ZONE);
  CHECK(times.has_rising == 0 && times.rising == 0);
  CHECK(solvane_moon_times_for_day(35.6544, 139.7447, 2026, 2, 30, "Asia/Tokyo", &times) ==
        SOLVANE_INVALID_ARGUMENT);
  CHECK(solvane_seasons(1799, &seasons) == SOLVANE_OUT_OF_RANGE);
  CHECK(isnan(seasons.march_equinox));
  CHECK(solvane_seasons(2026, NULL) == SOLVANE_INVALID_ARGUMENT);
}

int main(int argc, char** argv) {
  if (argc != 2 || !read_vectors(argv[1])) {
    fprintf(stderr, "usage: consumer VECTORS.csv (tests/vectors/vectors.csv)\n");
    return 2;
  }
  check_version();
  check_status_messages();
  check_system_zone_name();
  check_zone_location();
  check_country_name();
  check_sun_position();
  check_sun_positions();
  check_sun_times();
  check_crossings();
  check_moon();
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  puts("c_api: ok");
  return 0;
}
