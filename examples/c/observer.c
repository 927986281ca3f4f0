/* The observer from C: sunset seen from a house 2 m above a plain and
 * behind hills to the west, and when the sun stands in the west. */
#include <math.h>
#include <stdio.h>

#include <solvane/solvane_c.h>

int main(void) {
  const solvane_horizon_point hills[3] = {{0.0, 0.0}, {180.0, 0.0}, {300.0, 3.0}};
  /* height, horizon, its count, temperature and pressure (NaN: standard air),
   * true semidiameter */
  const solvane_observer house = {2.0, NULL, 0, NAN, NAN, 0};
  const solvane_observer behind_hills = {0.0, hills, 3, NAN, NAN, 0};
  solvane_sun_times times;
  double when;
  if (solvane_sun_times_seen(48.8566, 2.3522, 2026, 6, 21, "Europe/Paris", &house, &times) ==
      SOLVANE_OK) {
    printf("sunset, house 2 m    %lld\n", (long long)times.setting);
  }
  if (solvane_sun_times_seen(48.8566, 2.3522, 2026, 6, 21, "Europe/Paris", &behind_hills, &times) ==
      SOLVANE_OK) {
    printf("sunset, behind hills %lld\n", (long long)times.setting);
  }
  if (solvane_next_sun_azimuth(48.8566, 2.3522, 1782000000.0, 270.0, &when) == SOLVANE_OK) {
    printf("sun at azimuth 270   %lld\n", (long long)when);
  }
  if (solvane_next_sun_azimuth(10.0, -70.0, 1782000000.0, 180.0, &when) == SOLVANE_NOT_FOUND) {
    printf("at 10 N in June the sun never stands in the south\n");
  }
  return 0;
}
