# Light or dark, since when and until when: by sunrise and sunset, then by
# civil dawn and dusk, which keep the light longer.
solvane state --zone Europe/Paris --time 2026-12-22T18:00:00+01:00
solvane state --zone Europe/Paris --light civil-dawn --dark civil-dusk --time 2026-12-22T17:30:00+01:00
