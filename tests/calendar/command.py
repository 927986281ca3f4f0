"""Runs the solvane command as a user would: a process, in the UTC zone so
that nothing depends on the machine's own (each test names its zone)."""

import os
import subprocess

PROGRAM = os.environ.get("SOLVANE_COMMAND", "solvane")


# The tests compare with the sun at each zone's zone.tab place: the calendar
# and the chart are placed there unless --at gives the place.
PLACING = {"calendar", "chart"}


def run(*arguments, check=True):
    environment = dict(os.environ, TZ="UTC", LC_ALL="C")
    arguments = list(arguments)
    if arguments and arguments[0] in PLACING and not any(
            a == "--at" or a.startswith("--at=") for a in arguments):
        arguments.insert(1, "--zone-tab-point")
    result = subprocess.run([PROGRAM, *arguments], capture_output=True, env=environment,
                            timeout=120)
    if check:
        assert result.returncode == 0, (arguments, result.stderr.decode())
    return result
