#!/usr/bin/env bash
# The command as a process answers from a zoneinfo folder compiled zic -b
# slim as from the fat one: the zones cctz 2.3 refuses or extends otherwise
# in their slim files, named with --zone and as the system's zone (TZ a
# name, and a path to a copy of the file outside any zoneinfo folder, which
# the library reads as a zone of its own), on days from 1996 to 2099.
#
#   command_slim_zones.sh SOLVANE FAT_ZONEINFO SLIM_ZONEINFO
set -euo pipefail
solvane=$1
fat=$(cd "$2" && pwd)
slim=$(cd "$3" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for zone in America/Havana Antarctica/Troll Asia/Famagusta America/Nuuk Pacific/Norfolk \
  America/Metlakatla Cuba America/Godthab Europe/Lisbon America/Indiana/Vincennes; do
  for date in 1996-11-20 2027-01-15 2027-07-15 2028-03-29 2099-10-30; do
    expected=$(TZDIR=$fat "$solvane" day --json --zone "$zone" --date "$date")
    got=$(TZDIR=$slim "$solvane" day --json --zone "$zone" --date "$date") || true
    if [[ "$got" != "$expected" ]]; then
      echo "--zone $zone --date $date: slim answers otherwise:" >&2
      diff <(echo "$expected") <(echo "$got") >&2 || true
      status=1
    fi
    latitude=$(sed -n 's/.*"latitude": *\([-0-9.]*\).*/\1/p' <<< "$expected" | head -n 1)
    longitude=$(sed -n 's/.*"longitude": *\([-0-9.]*\).*/\1/p' <<< "$expected" | head -n 1)
    at="$latitude,$longitude"
    cp "$slim/$zone" "$work/own"
    expected=$(TZ=$zone TZDIR=$fat "$solvane" next sunset --at "$at" --after "${date}T00:00:00Z")
    for tz in "$zone:$slim" "$work/own:$fat"; do
      got=$(TZ=${tz%%:*} TZDIR=${tz#*:} "$solvane" next sunset --at "$at" --after "${date}T00:00:00Z") ||
        true
      if [[ "$got" != "$expected" ]]; then
        echo "TZ=${tz%%:*} TZDIR=${tz#*:} next sunset after $date: $got, fat: $expected" >&2
        status=1
      fi
    done
  done
  echo "$zone: as the fat file"
done
exit "$status"
