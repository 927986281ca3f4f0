# The place as geoclue's static source reads /etc/geolocation, as gammastep's
# and redshift's -l take it, and as JSON.
solvane geolocation --zone Europe/Paris
solvane geolocation --format gammastep --zone Europe/Paris
solvane geolocation --json --zone Europe/Paris
