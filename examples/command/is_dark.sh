# Exit status 0 when the sun is in the phase asked for, 1 when not.
if solvane is dark --zone Europe/Paris --time 2026-12-22T18:00:00+01:00; then echo "lights on"; fi
if ! solvane is dark --zone Europe/Paris --time 2026-12-22T12:00:00+01:00; then echo "lights off"; fi
# 2 when it cannot tell: a bad argument, or a zone with no place (UTC here)
# and no --at. An if takes 2 as "no": tell it apart, or name the place.
solvane is dark --zone UTC --time 2026-12-22T18:00:00Z 2> /dev/null || echo "UTC alone: exit $?"
solvane is dark --zone UTC --at 48.85,2.35 --time 2026-12-22T18:00:00Z && echo "UTC at Paris: dark"
