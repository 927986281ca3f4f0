"""Fuzzes the solvane command's arguments: builds argument vectors from the
subcommands and options the command itself lists (solvane --help,
solvane --option-rules, solvane SUBCOMMAND --help), with values from a table
of valid and hostile ones, runs each as a process and checks what it did.

    python3 tests/fuzz/command_arguments.py SOLVANE ZONEINFO [--runs N] [--seconds S]
        [--seed N] [--jobs N] [--timeout S]

SOLVANE is the command to fuzz (build-asan/bin/solvane in CI's sanitized
build), ZONEINFO the tests' zoneinfo folder (build-asan/tests/zoneinfo),
given to every run as TZDIR. The defaults come from the environment:
SOLVANE_ARGFUZZ_RUNS (2000), SOLVANE_ARGFUZZ_SECONDS (no bound),
SOLVANE_ARGFUZZ_SEED (1), SOLVANE_ARGFUZZ_JOBS (2). The same seed builds the
same argument vectors; run N of a seed is the same whatever the bounds.

Every run has no config file (SOLVANE_CONFIG=), HOME and XDG_CONFIG_HOME in
a temporary folder, its working folder another (where --output writes),
standard input /dev/null and TZ from a table. The subcommands that wait
(their summary says they sleep or run until stopped) run on a clock that
libfaketime sets and speeds up, when it is installed, with --count 1 most
of the time, and are stopped at the timeout; for the others a timeout is a
fault. For each run:

- no sanitizer report on stderr, no death by a signal;
- an exit status the command documents for it (0, 1, 2, and the others its
  --help's exit status lines name);
- exit 2 prints a message that starts with "solvane:" and names an
  argument, an option or a placeholder of the line;
- exit 0 prints no nan or inf, and valid JSON when --json was given;
- no file left in the working folder but one --output named, none in HOME.

Each fault prints the command line that reproduces it. Exit status 0 when
none was found, 1 when some were, 2 when the command could not be learnt.
"""
import argparse
import concurrent.futures
import glob
import json
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SANITIZER_REPORT = re.compile(
    rb"ERROR: (Address|Leak|Memory|Thread|UndefinedBehavior)Sanitizer|runtime error:|"
    rb"SUMMARY: \w+Sanitizer")
NOT_A_NUMBER = re.compile(rb"(?<![A-Za-z])[-+]?(nan|inf|infinity)(?![A-Za-z])", re.IGNORECASE)
FAKETIME = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), None)

LONG = "9" * 5000
HOSTILE = [
    "", " ", "-", "--", "-1", "0", "1e309", "-1e309", "nan", "NaN", "inf", "-inf", "infinity",
    "0x10", "1,5", "١٢", "２０２６", "\x1b[31m", "a\nb", "\t", "\x7f", "\u202e", "A" * 4097, LONG,
    b"\xff\xfe", b"\xc3", b"\xed\xa0\x80", b"caf\xe9", "9223372036854775807",
    "9223372036854775808", "-9223372036854775809", "18446744073709551616", "%s%n", "'\"",
]
INSTANTS = [
    "2026-12-22T18:00:00+01:00", "2026-12-22T15:00:00Z", "2026-06-21T12:00:00Z", "@1797953679",
    "@0", "@-1", "1800-01-01T00:00:00Z", "1799-12-31T23:59:59Z", "2200-12-31T23:59:59Z",
    "2200-12-31T23:59:59.999999999Z", "2201-01-01T00:00:00Z", "@-5364662400", "@-5364662401",
    "@7289654399", "@7289654400", "@9223372036854775807", "@-9223372036854775808", "@", "@+5",
    "@1e9", "@nan", "2026-02-30T00:00:00Z", "2026-12-22T24:00:00Z", "2026-12-22T23:59:60Z",
    "2026-12-22t18:00:00z", "2026-12-22 18:00:00Z", "2026-12-22T18:00:00+24:00",
    "2026-12-22T18:00:00-23:59", "2026-12-22T18:00:00", "2026-12-22T18:00:00.Z",
    "2026-12-22T18:00:00." + "9" * 40 + "Z", "2011-12-30T12:00:00+14:00",
]
DATES = ["2026-12-22", "2026-06-21", "1800-01-01", "1799-12-31", "2200-12-31", "2201-01-01",
         "2011-12-30", "2024-02-29", "2026-02-29", "0000-01-01", "9999-12-31", "-2026-01-01",
         "2026-1-1", "20261222", "2026-13-01", "2026-12-32", "2026-12-00"]
YEARS = ["2026", "1799", "1800", "2200", "2201", "0", "-1", "+2026", "02026", "99999999999999999999"]
CLOCK_TIMES = ["22:00", "00:00", "23:59", "24:00", "12:60", "-01:00", "7:5", "22:00:00", "25:00",
               "12:30:60", "12"]
OFFSETS = ["-00:30", "+00:30", "+1h", "-30m", "90s", "-90", "24:00:00", "+24:00:01", "-24:00",
           "-86400", "86401", "1d", "+-1h", "--1h", "1e3", "+", "00:00:00", "-0", "1h30m"]
DURATIONS = ["30", "30s", "5m", "2h", "00:05:00", "0", "0s", "12h", "12:00:00", "12:00:01",
             "43201", "-1", "1.5", "1m1", "99999999999999999999s"]
MINUTES = ["15", "0", "10080", "10081", "10140", "525600", "-1", "1h", "90s", "00:15"]
COUNTS = ["1", "0", "2", "5", "10", "1000", "1001", "36600", "36601", "-1", "2147483648",
          "1e3", " 1", "1 "]
DEGREES = ["6", "-6", "-0.833", "0", "-0", "90", "-90", "90.0001", "-91", "180", "1e308", "-1e308",
           ".5", "5.", "1,5", "38.65"]
COORDINATES = ["45.76,4.84", "48.85,2.35", "0,0", "0,-135", "90,0", "-90,180", "-90,-180",
               "78,16", "90.0000001,0", "0,180.1", "nan,0", "0,inf", "1e400,0", ",", "45.76",
               "45.76,4.84,1", " 45.76, 4.84", "-33.92,18.42", "+4852+00220", "+404251-0740023",
               "+90+180", "+9100+00000", "+4852", "+48.5+002.3"]
PLACE_NAMES = ["Lyon", "Perth, GB", "Perth, AU", "Paris", "Z\u00fcrich", "Zu\u0308rich",
               "Sa\u0303o Paulo", "New Century, KS", "Xyzzy", ", GB", "Perth, ", "Perth,,GB",
               "San", "a", "PARIS", "paris, fr", "Paris, XX"]
ZONES = ["Europe/Paris", "Asia/Tokyo", "UTC", "Etc/GMT+5", "US/Eastern", "Pacific/Apia",
         "Arctic/Longyearbyen", "Antarctica/Troll", "America/Sao_Paulo", "Australia/Perth",
         "Pacific/Kiritimati", "Nowhere/City", "../../etc/passwd", "/etc/localtime", "Europe/",
         "EUROPE/PARIS", "posixrules", "zone.tab", "Factory", "right/UTC", ".", "..",
         "Europe/Paris\n", "<+0330>-3:30"]
FILES = ["out.txt", "out.ics", "sub/none/out.txt", ".", "", "folder", "folder/out.svg", "given.txt",
         "x" * 255, "x" * 256, "a\nb", "-", "--json"]
TZ_VALUES = ["Europe/Paris", "UTC", "Asia/Tokyo", "Pacific/Apia", "", "/etc/passwd", "Nowhere/City",
             "<+03>-3", None]
# The clocks of the subcommands that wait: a start and a speed (libfaketime's
# FAKETIME with FAKETIME_FMT=%s), so that most of their events come within
# the timeout; the span's ends among them.
CLOCKS = ["@1797854400 x100000", "@1782043200 x100000", "@1797854400 x1000",
          "@7289650800 x100000", "@7289654400 x1000", "@1797953670 x1"]
COMMANDS = [["true"], ["false"], ["sh", "-c", "exit 3"], ["./no-such-program"], ["./not-executable"],
            ["./no-shebang"], ["sh", "-c", "echo $SOLVANE_EVENT $SOLVANE_TIME"], [""], ["/"]]
# The values of an option, by its placeholder in the option rules.
BY_PLACEHOLDER = {
    "INSTANT": INSTANTS, "YYYY-MM-DD": DATES, "YYYY": YEARS, "HH:MM": CLOCK_TIMES,
    "±HH:MM[:SS]": OFFSETS, "DURATION": DURATIONS, "MINUTES": MINUTES, "N": COUNTS,
    "DEG": DEGREES, "LAT,LON": COORDINATES, "PLACE": COORDINATES + PLACE_NAMES, "NAME": ZONES,
    "FILE": FILES, "M": ["0", "100", "8848", "1e6", "-1", "-0", "0.5"],
    "HPA": ["1010", "0", "1013.25", "-1", "1e9"], "C": ["10", "-40", "-273", "-273.15", "60", "1e9"],
    "DEG|FILE": ["-0.833", "0", "2", "-5", "90", "given.txt", "none.txt", "folder", "-91"],
    "LOW,HIGH": ["-6,3", "3,-6", "0,0", "-90,90", "nan,3", "-6", "-6,3,4", "1e9,2e9"],
}
WAITING = re.compile(r"\bsleep|until stopped")


def command_output(program, *arguments, environment):
    result = subprocess.run([program, *arguments], capture_output=True, env=environment,
                            stdin=subprocess.DEVNULL, timeout=60)
    return result.returncode, result.stdout.decode("utf-8", "replace")


def sections(help_text):
    """The indented lists of a --help, as {header: [first word of each line]},
    and the exit status paragraph's text."""
    lists, header, status = {}, None, ""
    lines = help_text.splitlines()
    for index, line in enumerate(lines):
        if line.startswith("exit status:"):
            paragraph = []
            for following in lines[index:]:
                if not following.strip():
                    break
                paragraph.append(following)
            status = " ".join(paragraph)
            header = None
        elif line and not line.startswith(" ") and line.rstrip().endswith(":"):
            header = line.rstrip(":")
            lists[header] = []
        elif header and line.startswith("  ") and line.strip():
            lists[header].append(line.split()[0])
        elif not line.strip():
            header = None
    return lists, status


def statuses(paragraph):
    """The exit statuses an exit status paragraph names: its one-digit numbers."""
    return {int(digit) for digit in re.findall(r"(?<![\w.-])(\d)(?![\w.])", paragraph)}


class Subcommand:
    def __init__(self, name, summary):
        self.name, self.summary = name, summary
        self.options = {}  # name -> (placeholder, choices)
        self.operand_words = []
        self.usage = ""
        self.statuses = {0, 1, 2}
        self.waits = bool(WAITING.search(summary))


def learn(program, environment):
    status, overall = command_output(program, "--help", environment=environment)
    if status != 0:
        raise SystemExit(f"{program} --help: exit {status}")
    names = []
    on = False
    for line in overall.splitlines():
        if line.startswith("subcommands"):
            on = True
        elif on and not line.strip():
            break
        elif on:
            name, _, summary = line.strip().partition(" ")
            names.append(Subcommand(name, summary.strip()))
    if not names:
        raise SystemExit(f"{program} --help lists no subcommands")
    _, overall_status = sections(overall)
    # A status the overall help ties to one subcommand ("3 a missed wait").
    tied = {}
    for digit, words in re.findall(r"(?<![\w.-])(\d) ([^,.]*)", overall_status):
        for command in names:
            if re.search(rf"\b{re.escape(command.name)}\b", words):
                tied.setdefault(command.name, set()).add(int(digit))
    by_name = {command.name: command for command in names}
    global_options = {}
    status, rules = command_output(program, "--option-rules", environment=environment)
    if status == 0 and rules.strip():
        for line in rules.splitlines():
            fields = line.split("\t")
            if len(fields) < 4:
                continue
            owner, option, placeholder, choices = fields[:4]
            target = global_options if owner == "*" else by_name.get(owner, Subcommand(owner, "")).options
            target[option] = (placeholder, choices.split())
    for command in names:
        _, text = command_output(program, command.name, "--help", environment=environment)
        command.usage = text.splitlines()[0] if text else ""
        lists, paragraph = sections(text)
        for header, words in lists.items():
            if header == "options":
                # Without --option-rules: the options from the help itself.
                for line in text.split("options:\n", 1)[-1].splitlines():
                    match = re.match(r"  (--[\w-]+)(?: (\S+))?", line)
                    if match and match.group(1) not in command.options and \
                            match.group(1) not in global_options:
                        command.options[match.group(1)] = (match.group(2) or "", [])
            else:
                command.operand_words += [word for word in words if not word.startswith("-")]
        command.statuses |= statuses(paragraph) | tied.get(command.name, set())
        command.global_options = global_options
    return names, global_options


def value_for(rng, option, placeholder, choices, command, sane):
    """A value for `option`; when `sane`, from the valid head of its table."""
    roll = rng.random()
    if roll < 0.08 and not sane:
        return rng.choice(HOSTILE)
    if choices and roll < 0.7:
        return rng.choice(choices)
    if placeholder == "EVENT":
        return rng.choice(command.operand_words or HOSTILE)
    if placeholder == "LIST":
        words = command.operand_words + ["all", "SUNRISE", "sun_rise", "", "nonsense"]
        return ",".join(rng.choice(words) for _ in range(rng.randint(1, 4)))
    table = BY_PLACEHOLDER.get(placeholder)
    if table:
        return rng.choice(table[:max(2, len(table) // 4)] if sane else table)
    return rng.choice(HOSTILE + choices)


def as_bytes(word):
    return word if isinstance(word, bytes) else word.encode("utf-8")


def build_case(rng, commands, global_options):
    """One argument vector, with the environment's choices it needs."""
    # Two lines in five with valid values only, to reach past the parsers.
    sane = rng.random() < 0.4
    roll = rng.random()
    if roll < 0.05:
        command, named = commands[0], False  # the default subcommand
    else:
        command, named = rng.choice(commands), True
    options = dict(command.options)
    options.update(global_options)
    words = []
    # The operands the usage line shows.
    usage = command.usage
    operand_part = usage.split(command.name, 1)[-1].split("--", 1)[0]
    for token in re.findall(r"\[?[A-Z][A-Z_]*(?: \.\.\.)?\]?", operand_part):
        if "OPTION" in token:
            continue
        optional = token.startswith("[")
        if optional and rng.random() < 0.5:
            continue
        repeat = rng.randint(1, 3) if "..." in token else 1
        for _ in range(repeat):
            pick = rng.random()
            if "NAME" in token:
                words.append(rng.choice(ZONES))
            elif "TEXT" in token:
                words.append(rng.choice(PLACE_NAMES + HOSTILE))
            elif command.operand_words and pick < 0.85:
                words.append(rng.choice(command.operand_words).replace("-", "_" if pick < 0.05 else "-"))
            else:
                words.append(rng.choice(HOSTILE + ["sunset", "dark"]))
    if rng.random() < 0.05 and not sane:
        words.append(rng.choice(HOSTILE))  # an operand too many
    chosen = []
    names = sorted(options)
    for _ in range(rng.choice([0, 1, 1, 2, 2, 3, 3, 4, 5])):
        option = rng.choice(names)
        if option not in chosen:
            chosen.append(option)
    # Mostly a place, so that the subcommands get past it.
    if rng.random() < 0.6 and "--zone" in options and "--zone" not in chosen:
        chosen.append("--zone")
    if command.waits and "--count" in options and "--count" not in chosen and rng.random() < 0.8:
        chosen.append("--count")
    if rng.random() < 0.1 and chosen:
        chosen.append(rng.choice(chosen))  # given twice
    arguments = []
    for option in chosen:
        placeholder, choices = options[option]
        option_bytes = option.encode()
        if option == "--count" and command.waits and rng.random() < 0.8:
            value = "1"
        elif option == "--zone" and rng.random() < 0.7:
            value = rng.choice(ZONES[:11])
        else:
            value = value_for(rng, option, placeholder, choices, command, sane)
        if option == "--help" and rng.random() < 0.7:
            continue  # rarely: it ends every line at once
        if not placeholder:
            arguments.append([option_bytes] if rng.random() < 0.95 else
                             [option_bytes + b"=" + as_bytes(rng.choice(HOSTILE))])
        elif rng.random() < 0.3:
            arguments.append([option_bytes + b"=" + as_bytes(value)])
        elif rng.random() < 0.03:
            arguments.append([option_bytes])  # its value missing
        else:
            arguments.append([option_bytes, as_bytes(value)])
    if rng.random() < 0.05 and not sane:
        arguments.append([as_bytes(rng.choice(["--no-such-option", "-z", "-", "--=x", "--zone=",
                                               "---zone", "--Zone", "--zon"]))])
    rng.shuffle(arguments)
    # Global options before the subcommand's name, or after.
    before = []
    globals_given = [pair for pair in arguments if pair[0].split(b"=")[0].decode() in global_options]
    if named and globals_given and rng.random() < 0.3:
        before = globals_given[0]
        arguments.remove(before)
    elif rng.random() < 0.01:
        before = ["--version"]
    line = [as_bytes(word) for word in before] + ([command.name.encode()] if named else [])
    # Operands between the options, as a user may put them.
    for word in words:
        if sane:  # between an option and the next
            arguments.insert(rng.randint(0, len(arguments)), [word])
        else:  # anywhere, between an option and its value too
            arguments.insert(rng.randint(0, len(arguments)), [word])
            flat = [item for pair in arguments for item in pair]
            arguments = [[item] for item in flat]
    line += [as_bytes(item) for pair in arguments for item in pair]
    if "-- COMMAND" in usage:
        required = "[-- COMMAND" not in usage
        if required or rng.random() < 0.5:
            line += [b"--", *map(as_bytes, rng.choice(COMMANDS))] if rng.random() < 0.95 else [b"--"]
    elif rng.random() < 0.03:
        line += [b"--", as_bytes(rng.choice(HOSTILE))]
    clock = rng.choice(CLOCKS) if command.waits and FAKETIME and rng.random() < 0.9 else None
    return {"command": command, "argv": line, "tz": rng.choice(TZ_VALUES), "clock": clock}


def shell_line(case, program, zoneinfo):
    def quoted(word):
        if re.fullmatch(rb"[\w@%+=:,./-]+", word):
            return word.decode()
        if all(32 <= byte < 127 for byte in word):
            return shlex.quote(word.decode())
        return "$'" + "".join(chr(byte) if 32 <= byte < 127 and byte not in b"'\\" else f"\\x{byte:02x}"
                              for byte in word) + "'"
    environment = [f"TZDIR={zoneinfo}", "SOLVANE_CONFIG="]
    if case["tz"] is not None:
        environment.append(f"TZ={shlex.quote(case['tz'])}")
    if case["clock"]:
        environment += [f"LD_PRELOAD={FAKETIME}", "ASAN_OPTIONS=verify_asan_link_order=0",
                        "FAKETIME_FMT=%s", f"FAKETIME={shlex.quote(case['clock'])}"]
    # The working folder's files as make_workspace leaves them.
    setup = ("cd \"$(mktemp -d)\" && mkdir -p home/.config folder && echo x > given.txt && "
             "printf '#!/bin/sh\\nexit 0\\n' > not-executable && echo 'exit 0' > no-shebang && "
             "chmod 755 no-shebang && ")
    return (setup + "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/home/.config " + " ".join(environment) + " " +
            " ".join(quoted(word) for word in [program.encode(), *case["argv"]]) + " < /dev/null")


def snapshot(folder):
    found = set()
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def make_workspace(base):
    home = os.path.join(base, "home")
    work = os.path.join(base, "work")
    os.makedirs(home)
    os.makedirs(os.path.join(work, "folder"))
    with open(os.path.join(work, "given.txt"), "w", encoding="utf-8") as file:
        file.write("a file the run did not make\n")
    with open(os.path.join(work, "not-executable"), "w", encoding="utf-8") as file:
        file.write("#!/bin/sh\nexit 0\n")
    with open(os.path.join(work, "no-shebang"), "w", encoding="utf-8") as file:
        file.write("exit 0\n")
    os.chmod(os.path.join(work, "no-shebang"), 0o755)
    return home, work


def restore(folder, before):
    for path in sorted(snapshot(folder) - before, key=len, reverse=True):
        full = os.path.join(folder, path)
        if os.path.isdir(full) and not os.path.islink(full):
            shutil.rmtree(full, ignore_errors=True)
        else:
            os.unlink(full)


def named_outputs(argv):
    """The files the line names with --output, as paths from the working folder."""
    names = []
    for index, word in enumerate(argv):
        if word == b"--":
            break
        if word == b"--output" and index + 1 < len(argv):
            names.append(argv[index + 1])
        elif word.startswith(b"--output="):
            names.append(word[len(b"--output="):])
    return [os.path.normpath(os.fsdecode(name)) for name in names if name]


def flags(given, command):
    """The words of `given` that are not an option's value: the value after
    an option that takes one (--output --json writes a file named --json)."""
    takes = {name for name, (placeholder, _) in {**command.options, **command.global_options}.items()
             if placeholder}
    words = []
    index = 0
    while index < len(given):
        words.append(given[index])
        if given[index].decode("utf-8", "replace") in takes:
            if given[index] == b"--format" and index + 1 < len(given):
                words.append(given[index + 1])
            index += 1
        index += 1
    return words


def escaped(word):
    """`word` as the command quotes its input: control and non-ASCII bytes as \\xNN."""
    return "".join(chr(byte) if 32 <= byte < 127 else f"\\x{byte:02x}" for byte in word)


def reject_constant(name):
    raise ValueError(f"{name} is not JSON")


def check(case, result, timed_out, files_left, home_left, output_texts):
    """The faults of one run, as sentences."""
    faults = []
    command = case["command"]
    argv = case["argv"]
    stdout, stderr = result
    status = None if timed_out else case["status"]
    if SANITIZER_REPORT.search(stderr):
        faults.append("a sanitizer report on stderr")
    if timed_out:
        if not command.waits:
            faults.append("no exit within the timeout")
    elif status < 0:
        faults.append(f"killed by signal {-status}")
    elif status not in command.statuses:
        faults.append(f"exit status {status}, not one of {sorted(command.statuses)}")
    given = argv[:argv.index(b"--")] if b"--" in argv else argv
    if status == 2:
        message = stderr.decode("utf-8", "replace")
        if not message.startswith("solvane:"):
            faults.append("exit 2 without a message starting with 'solvane:'")
        else:
            # An option of the line or of the subcommand (--at for a zone
            # without a place), a placeholder, or an operand, raw or escaped.
            names = {word.split(b"=", 1)[0].decode("utf-8", "replace") for word in given
                     if word.startswith(b"--")}
            names |= set(command.options) | set(command.global_options)
            placeholders = set(re.findall(r"[A-Z][A-Z_]+", command.usage)) | {"TZ", "config"}
            operands = {form for word in argv if word for form in (
                word.decode("utf-8", "replace")[:12], escaped(word)[:12])}
            if not any(name in message for name in names | placeholders | operands) and \
                    "subcommand" not in message:
                faults.append("exit 2 without naming the argument")
    if status == 0:
        # Not in a line that quotes an operand (the place named Nan).
        words = [word.lower() for word in argv if len(word) > 1]
        if any(NOT_A_NUMBER.search(line) and not any(word in line.lower() for word in words)
               for line in stdout.splitlines()):
            faults.append("nan or inf printed with exit 0")
        for name, text in output_texts:
            if NOT_A_NUMBER.search(text) and not name.endswith(".svg"):
                faults.append(f"nan or inf written to {name} with exit 0")
        words_given = flags(given, command)
        wants_json = any(word in (b"--json", b"--format=json") or
                         (word == b"json" and index > 0 and words_given[index - 1] == b"--format")
                         for index, word in enumerate(words_given))
        if wants_json and b"--help" not in given and b"--version" not in given:
            texts = [stdout] if stdout.strip() else [text for _, text in output_texts]
            for text in texts:
                try:
                    json.loads(text.decode("utf-8"), parse_constant=reject_constant)
                except ValueError as error:
                    faults.append(f"--json printed no valid JSON: {error}")
    if files_left:
        faults.append(f"files left in the working folder: {sorted(files_left)}")
    if home_left:
        faults.append(f"files left in HOME: {sorted(home_left)}")
    return faults


def run_case(case, program, zoneinfo, timeout, base):
    home, work = make_workspace(base)
    before_work, before_home = snapshot(work), snapshot(home)
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZDIR": zoneinfo,
                   "SOLVANE_CONFIG": "", "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                   "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            environment[name] = os.environ[name]
    if case["tz"] is not None:
        environment["TZ"] = case["tz"]
    if case["clock"]:
        # The sanitizer's runtime is linked in; libfaketime alone preloaded,
        # as the hooks the command starts inherit it (both preloaded hang them).
        asan = environment.get("ASAN_OPTIONS", "")
        environment.update(LD_PRELOAD=FAKETIME, FAKETIME_FMT="%s", FAKETIME=case["clock"],
                           ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0")
    waits = case["command"].waits
    process = subprocess.Popen([program.encode(), *case["argv"]], cwd=work, env=environment,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    timed_out = False
    try:
        stdout, stderr = process.communicate(timeout=min(timeout, 3) if waits else timeout)
    except subprocess.TimeoutExpired:
        timed_out = True
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        stdout, stderr = process.communicate()
    # The hooks' own children, if any outlived it.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    case["status"] = process.returncode
    case["timed_out"] = timed_out
    outputs = named_outputs(case["argv"])
    new_files = snapshot(work) - before_work
    output_texts = []
    for name in outputs:
        path = os.path.join(work, name)
        if os.path.isfile(path):
            with open(path, "rb") as file:
                output_texts.append((name, file.read()))
    files_left = {path for path in new_files
                  if path not in outputs and not any(path == os.path.dirname(name) or
                                                     name.startswith(path + os.sep) for name in outputs)}
    home_left = snapshot(home) - before_home
    faults = check(case, (stdout, stderr), timed_out, files_left, home_left, output_texts)
    shutil.rmtree(base, ignore_errors=True)
    return faults, stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("zoneinfo")
    parser.add_argument("--runs", type=int, default=int(os.environ.get("SOLVANE_ARGFUZZ_RUNS", 2000)))
    parser.add_argument("--seconds", type=float,
                        default=float(os.environ.get("SOLVANE_ARGFUZZ_SECONDS", "0")) or None)
    parser.add_argument("--seed", type=int, default=int(os.environ.get("SOLVANE_ARGFUZZ_SEED", 1)))
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("SOLVANE_ARGFUZZ_JOBS", 2)))
    parser.add_argument("--timeout", type=float, default=30.0,
                        help="seconds a run that does not wait may take")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    zoneinfo = os.path.abspath(options.zoneinfo)
    learning = {"PATH": os.environ.get("PATH", ""), "TZDIR": zoneinfo, "SOLVANE_CONFIG": "",
                "TZ": "UTC", "HOME": "/nonexistent"}
    commands, global_options = learn(program, learning)
    print(f"solvane: {len(commands)} subcommands ({', '.join(c.name for c in commands)}), "
          f"{sum(len(c.options) for c in commands) + len(global_options)} options; "
          f"seed {options.seed}, at most {options.runs} runs"
          + (f" or {options.seconds:g} s" if options.seconds else "")
          + ("" if FAKETIME else "; no libfaketime: the waits run on the real clock"), flush=True)
    for command in commands:
        if command.waits:
            print(f"  {command.name} waits: stopped at the timeout without a fault", flush=True)
    start = time.monotonic()
    deadline = start + options.seconds if options.seconds else None
    scratch = tempfile.mkdtemp(prefix="solvane-argfuzz-")
    faults_found = []
    ran = 0
    tally = {}
    lock = threading.Lock()

    def one(index):
        nonlocal ran
        if deadline and time.monotonic() > deadline:
            return
        case = build_case(random.Random(options.seed * 1_000_003 + index), commands, global_options)
        faults, stderr = run_case(case, program, zoneinfo, options.timeout,
                                  os.path.join(scratch, str(index)))
        with lock:
            ran += 1
            key = (case["command"].name, "timeout" if case["status"] is None or case.get("timed_out") else case["status"])
            tally[key] = tally.get(key, 0) + 1
            if faults:
                faults_found.append(index)
                print(f"FAULT in run {index} (seed {options.seed}): {'; '.join(faults)}\n"
                      f"  {shell_line(case, program, zoneinfo)}\n"
                      f"  exit {case['status']}; stderr: "
                      f"{stderr[:600].decode('utf-8', 'replace')!r}", flush=True)

    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
            list(pool.map(one, range(options.runs)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for name in [command.name for command in commands]:
        counts = ", ".join(f"{status}: {count}" for (owner, status), count in
                           sorted(tally.items(), key=lambda item: str(item[0][1])) if owner == name)
        print(f"  {name}: {counts or 'no runs'}")
    print(f"solvane: {ran} runs in {time.monotonic() - start:.0f} s, "
          f"{len(faults_found)} with faults", flush=True)
    return 1 if faults_found else 0


if __name__ == "__main__":
    sys.exit(main())
