// Solvane for JavaScript: the library in WebAssembly, the Python module's
// functions one for one in camelCase. See index.d.ts and docs/javascript.md.

// Degrees of the sun's centre above the horizon, as the library's constants.
export const SUNRISE_ELEVATION = -50.0 / 60.0;
export const CIVIL_TWILIGHT_ELEVATION = -6.0;
export const NAUTICAL_TWILIGHT_ELEVATION = -12.0;
export const ASTRONOMICAL_TWILIGHT_ELEVATION = -18.0;
export const GOLDEN_HOUR_ELEVATION = 6.0;
export const BLUE_HOUR_ELEVATION = -4.0;

const STATES = ["crosses", "alwaysAbove", "alwaysBelow", "noAnswer"];
const DIRECTIONS = ["rising", "setting"];
const SUN_PHASES = ["day", "civilTwilight", "nauticalTwilight", "astronomicalTwilight", "night"];
const MOON_PHASES = ["newMoon", "waxingCrescent", "firstQuarter", "waxingGibbous", "fullMoon",
                     "waningGibbous", "lastQuarter", "waningCrescent"];
const QUARTERS = ["newMoon", "firstQuarter", "fullMoon", "lastQuarter"];

// solvane_status's values (solvane_c.h), as the glue answers them.
const OK = 0, NONE = 1, INVALID_ARGUMENT = 2, OUT_OF_RANGE = 4, UNKNOWN_ZONE = 5;

// An instant the library computed: a Date (to the millisecond, toward the
// past) that also holds the exact nanoseconds since 1970.
// `seconds` whole seconds since 1970 and `nanoseconds` [0, 1e9) past them.
export class Instant extends Date {
  #seconds;
  #nanoseconds;
  constructor(seconds, nanoseconds) {
    super(seconds * 1000 + Math.floor(nanoseconds / 1e6));
    this.#seconds = seconds;
    this.#nanoseconds = nanoseconds;
  }
  // A BigInt only when asked for: making one costs more than the answer.
  get epochNanoseconds() { return BigInt(this.#seconds) * 1000000000n + BigInt(this.#nanoseconds); }
  // [whole seconds, nanoseconds], as the module takes an instant.
  get parts() { return [this.#seconds, this.#nanoseconds]; }
}

// The engine's zone, as Intl reports it ("UTC" when it reports none).
export function userTimeZone() {
  const zone = new Intl.DateTimeFormat().resolvedOptions().timeZone;
  return typeof zone === "string" && zone !== "" ? zone : "UTC";
}

// The module's bytes, beside this file: read from disk under Node and GJS,
// fetched in a browser or worker. The specifiers are variables, so that a
// bundler for the web does not try to resolve them.
async function wasmBytes() {
  if (isGjs) {
    const gioModule = "gi://Gio";
    const { default: Gio } = await import(gioModule);
    const file = Gio.File.new_for_uri(import.meta.url).get_parent().resolve_relative_path(
      "dist/solvane_wasm.wasm");
    const [, contents] = file.load_contents(null);
    return contents;
  }
  const url = new URL("./dist/solvane_wasm.wasm", import.meta.url);
  if (isNode) {
    // Read at once: the thread pool's round trip of readFile costs more
    // than reading 0.6 MB, and an import() of node:fs 1 ms (Node 20.16 and
    // later hand it over synchronously).
    const fsModule = "node:fs";
    const { readFileSync } = process.getBuiltinModule?.(fsModule) ?? (await import(fsModule));
    return readFileSync(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`solvane: ${url}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// GJS: no URL, no fetch, and WebAssembly's promise functions refuse to
// run (no job queue for them); compiling synchronously works. Node too
// compiles synchronously: its asynchronous compile takes half as long again
// (threads handing the work over), and load() is what users wait for.
const isGjs = typeof imports === "object" && imports !== null && "gi" in imports;
const isNode = typeof process === "object" && process !== null && !!process.versions?.node;

let loading = null;

// What the module imports, by Emscripten's names (js/CMakeLists.txt keeps
// them unminified), and its set-up: the package is its own runtime, a few
// lines where Emscripten's was a second module of 19 KB to load. `views`
// holds the memory's views, taken again when the memory grows.
function runtime(views) {
  let exports = null;
  const aborted = () => { throw new WebAssembly.RuntimeError("Aborted()"); };
  const env = {
    // Each function takes the arguments its import is given: V8 compiles
    // one wrapper for each signature and arity, at instantiation.
    abort: aborted,
    // Exceptions are off in the module: a throw is an abort.
    __cxa_allocate_exception: (size) => aborted(size),
    __cxa_throw: (exception, type, destructor) => aborted(exception, type, destructor),
    clock_gettime(clock, at) {
      let ms;
      if (clock === 0) ms = Date.now();
      else if (clock === 1 || clock === 4) ms = performance.now();
      else {
        new Int32Array(exports.memory.buffer)[exports.__errno_location() >> 2] = 28;  // EINVAL
        return -1;
      }
      const words = new Int32Array(exports.memory.buffer);
      words[at >> 2] = (ms / 1e3) | 0;
      words[(at + 4) >> 2] = ((ms % 1e3) * 1e6) | 0;
      return 0;
    },
    // The memory grown to `requested` bytes at least, by a fifth where it
    // can (fewer grows, as Emscripten's runtime does), within 2 GB; 0 when
    // it cannot, which malloc answers with a null pointer.
    emscripten_resize_heap(requested) {
      const memory = exports.memory;
      const size = memory.buffer.byteLength;
      requested >>>= 0;
      const pages = (bytes) => Math.ceil(Math.min(bytes, 2 ** 31) / 65536);
      if (requested > 2 ** 31) return 0;
      for (const wanted of [pages(Math.max(requested, size * 1.2)), pages(requested)]) {
        try {
          memory.grow(wanted - size / 65536);
          views.take(memory);
          return 1;
        } catch {
          // Too much: try again with what was asked for.
        }
      }
      return 0;
    },
  };
  return { imports: { env }, start(instance) {
    exports = instance.exports;
    if (!(exports.memory instanceof WebAssembly.Memory) || typeof exports.__wasm_call_ctors !== "function") {
      throw new TypeError("solvane: not the package's module");
    }
    views.take(exports.memory);
    exports.__wasm_call_ctors();
    return exports;
  } };
}

// The library, loaded once: `options.wasm` may hand it the bytes of
// dist/solvane_wasm.wasm where this module cannot read them itself.
export function load(options = {}) {
  if (!loading) {
    loading = (async () => {
      const bytes = options.wasm ?? (await wasmBytes());
      // Compiled here, so that a module that does not compile rejects the
      // promise and nothing keeps its 0.6 MB of bytes once it runs.
      const views = new Views();
      const { imports, start } = runtime(views);
      const sync = isGjs || isNode;
      const compiled = sync ? new WebAssembly.Module(bytes) : await WebAssembly.compile(bytes);
      const instance = sync ? new WebAssembly.Instance(compiled, imports)
                            : await WebAssembly.instantiate(compiled, imports);
      return new Solvane(start(instance), views);
    })();
    loading.catch(() => { loading = null; });
  }
  return loading;
}

// The module's memory as the package reads it.
class Views {
  take(memory) {
    this.u8 = new Uint8Array(memory.buffer);
    this.f64 = new Float64Array(memory.buffer);
  }
}

// An argument as a message shows it: a string quoted and cut to 40
// characters (a message never carries a megabyte of input), a number or a
// boolean as written, anything else by its type.
function shown(value) {
  if (typeof value === "string") return JSON.stringify(value.length > 40 ? `${value.slice(0, 40)}…` : value);
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return value === null ? "null" : `a value of type ${typeof value}`;
}

function number(value, name) {
  if (typeof value !== "number") throw new TypeError(`${name}: not a number`);
  if (!Number.isFinite(value)) throw new RangeError(`${name}: not a finite number`);
  return value;
}

function latitudeOf(value) {
  number(value, "latitude");
  if (Math.abs(value) > 90) throw new RangeError("latitude: beyond [-90, 90]");
  return value;
}

// [whole seconds, nanoseconds] of a Date (an Instant's exact ones).
function instantOf(value, name) {
  if (!(value instanceof Date)) throw new TypeError(`${name}: not a Date`);
  if (value instanceof Instant) return value.parts;
  const ms = value.getTime();
  if (Number.isNaN(ms)) throw new RangeError(`${name}: an invalid Date`);
  const seconds = Math.floor(ms / 1000);
  return [seconds, (ms - seconds * 1000) * 1e6];
}

function dayOf(value) {
  if (typeof value !== "string") throw new TypeError("day: not a \"YYYY-MM-DD\" string");
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) throw new RangeError(`day: ${shown(value)} is not YYYY-MM-DD`);
  return [Number(match[1]), Number(match[2]), Number(match[3])];
}

function directionCode(value) {
  if (value === undefined || value === null) return -1;
  const code = DIRECTIONS.indexOf(value);
  if (code < 0) throw new RangeError(`direction: ${shown(value)}, not "rising" or "setting"`);
  return code;
}

// The observer's options as the module's buffer takes them: null for the
// default observer (height 0, a flat horizon, the standard air, 16').
const OBSERVER_KEYS = new Set(["height", "horizon", "temperature", "pressure", "trueSemidiameter",
                               "apparent"]);
const MAX_SKYLINE = 720;

function observerOf(options) {
  if (options === undefined || options === null) return null;
  if (typeof options !== "object") throw new TypeError("options: not an object");
  for (const key of Object.keys(options)) {
    if (!OBSERVER_KEYS.has(key)) throw new TypeError(`options: no option "${key}"`);
  }
  const { height = 0, horizon = null, temperature = null, pressure = null,
          trueSemidiameter = false } = options;
  number(height, "height");
  if (height < 0) throw new RangeError("height: below 0 (metres above the horizon seen)");
  let skyline = [];
  if (typeof horizon === "number") {
    skyline = [[0, number(horizon, "horizon")]];
  } else if (horizon !== null) {
    if (!Array.isArray(horizon)) throw new TypeError("horizon: not a number or [azimuth, elevation] pairs");
    if (horizon.length === 0) throw new RangeError("horizon: no [azimuth, elevation] pair");
    if (horizon.length > MAX_SKYLINE) throw new RangeError(`horizon: more than ${MAX_SKYLINE} pairs`);
    skyline = horizon.map((pair) => {
      if (!Array.isArray(pair) || pair.length !== 2) throw new TypeError("horizon: a pair is not [azimuth, elevation]");
      return [number(pair[0], "horizon azimuth"), number(pair[1], "horizon elevation")];
    });
  }
  for (const [, elevation] of skyline) {
    if (Math.abs(elevation) > 90) throw new RangeError("horizon elevation: beyond [-90, 90]");
  }
  if (temperature !== null && number(temperature, "temperature") <= -273) {
    throw new RangeError("temperature: not above -273");
  }
  if (pressure !== null && number(pressure, "pressure") < 0) throw new RangeError("pressure: below 0");
  if (typeof trueSemidiameter !== "boolean") throw new TypeError("trueSemidiameter: not a boolean");
  if (height === 0 && skyline.length === 0 && temperature === null && pressure === null &&
      !trueSemidiameter) {
    return null;
  }
  return { height, skyline, temperature, pressure, trueSemidiameter };
}

function apparentOf(options) {
  const apparent = options?.apparent ?? false;
  if (typeof apparent !== "boolean") throw new TypeError("apparent: not a boolean");
  return apparent;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The moon's records, their bright limb worked out when read: a getter on
// the class rather than in an object literal, which would give every record
// a shape of its own and cost each call more than the moon's position itself.
class MoonPositionRecord {
  #brightLimb;
  constructor(elevation, azimuth, distance, parallacticAngle, brightLimb) {
    this.elevation = elevation;
    this.azimuth = azimuth;
    this.distance = distance;
    this.parallacticAngle = parallacticAngle;
    this.#brightLimb = brightLimb;
  }
  // The bright limb's angle from the zenith.
  get brightLimbZenithAngle() { return this.#brightLimb(); }
  toJSON() { return { ...this, brightLimbZenithAngle: this.brightLimbZenithAngle }; }
}

class MoonIlluminationRecord {
  #brightLimb;
  constructor(fraction, phaseAngle, cycle, waxing, phase, brightLimb) {
    this.fraction = fraction;
    this.phaseAngle = phaseAngle;
    this.cycle = cycle;
    this.waxing = waxing;
    this.phase = phase;
    this.#brightLimb = brightLimb;
  }
  // The bright limb's position angle.
  get brightLimbAngle() { return this.#brightLimb(); }
  toJSON() { return { ...this, brightLimbAngle: this.brightLimbAngle }; }
}

class Solvane {
  #module;
  #views;
  #out;
  #observer;
  #in;
  #text;
  #lastText = null;

  #sunPosition;
  #sunPhase;
  #f64s;

  constructor(module, views) {
    // The module's own functions, called directly.
    this.#module = module;
    this.#views = views;
    this.#sunPosition = module.solvane_js_sun_position;
    this.#sunPhase = module.solvane_js_sun_phase;
    this.#f64s = views.f64;
    this.#out = module.solvane_js_out() >> 3;
    this.#observer = module.solvane_js_observer() >> 3;
    this.#in = module.solvane_js_in();
    this.#text = module.solvane_js_text();
    this.version = this.#string(module.solvane_js_version());
  }

  // Memory may grow during a call: the views are taken after it.
  #f64(i) { return this.#views.f64[this.#out + i]; }

  #string(pointer) {
    const bytes = this.#views.u8;
    let end = pointer;
    while (bytes[end] !== 0) ++end;
    return decoder.decode(bytes.subarray(pointer, end));
  }

  #fields(count) {
    const fields = [];
    let at = this.#text;
    for (let i = 0; i < count; ++i) {
      const field = this.#string(at);
      fields.push(field);
      at += encoder.encode(field).length + 1;
    }
    return fields;
  }

  // The name into the module's buffer: false when it can name nothing (a
  // NUL, or longer than any name: 255 bytes of UTF-8), which the caller
  // answers as it answers an unknown name.
  #putText(value, name) {
    if (typeof value !== "string") throw new TypeError(`${name}: not a string`);
    // The buffer still holds the last text: a day after day in one zone
    // writes it once.
    if (value === this.#lastText) return true;
    this.#lastText = null;
    // Each UTF-16 unit is one UTF-8 byte at least.
    if (value.length > 255) return false;
    const bytes = encoder.encode(value);
    if (bytes.length > 255 || bytes.includes(0)) return false;
    this.#views.u8.set(bytes, this.#in);
    this.#views.u8[this.#in + bytes.length] = 0;
    this.#lastText = value;
    return true;
  }

  // A zone for a call that needs one: an unknown zone is a RangeError.
  #putZone(zone) {
    if (!this.#putText(zone, "zone")) this.#check(UNKNOWN_ZONE, zone);
  }

  #check(status, zone) {
    if (status === OK) return true;
    if (status === NONE) return false;
    if (status === UNKNOWN_ZONE) throw new RangeError(`zone: ${shown(zone)} is no zone`);
    if (status === OUT_OF_RANGE) throw new RangeError("outside the years the library answers");
    if (status === INVALID_ARGUMENT) throw new RangeError("no such day or coordinates");
    throw new Error(`solvane: status ${status}`);
  }

  // Writes the observer (null: the default one) into the module's buffer.
  #putObserver(observer) {
    const o = observer ?? { height: 0, skyline: [], temperature: null, pressure: null,
                            trueSemidiameter: false };
    const heap = this.#views.f64;
    const at = this.#observer;
    heap[at] = o.height;
    heap[at + 1] = o.temperature ?? NaN;
    heap[at + 2] = o.pressure ?? NaN;
    heap[at + 3] = o.trueSemidiameter ? 1 : 0;
    heap[at + 4] = o.skyline.length;
    o.skyline.forEach(([azimuth, elevation], i) => {
      heap[at + 5 + 2 * i] = azimuth;
      heap[at + 6 + 2 * i] = elevation;
    });
  }

  #instant(i) {
    const seconds = this.#f64(i);
    return Number.isNaN(seconds) ? null : new Instant(seconds, this.#f64(i + 1));
  }

  #times(i) {
    return { rising: this.#instant(i + 1), setting: this.#instant(i + 3), state: STATES[this.#f64(i)] };
  }

  zoneLocation(zone) {
    if (!this.#putText(zone, "zone")) return null;
    // An unknown name has no place either.
    if (this.#module.solvane_js_zone_location() !== OK) return null;
    const [zoneName, countryCode, countryName, codes, comment] = this.#fields(5);
    return {
      zoneName, countryCode, countryName: countryName === "" ? null : countryName,
      countryCodes: codes.split(","), latitude: this.#f64(0), longitude: this.#f64(1), comment,
    };
  }

  zonePeople(zone) {
    if (!this.#putText(zone, "zone")) return null;
    if (this.#module.solvane_js_zone_people() !== OK) return null;
    return {
      latitude: this.#f64(0), longitude: this.#f64(1), population: this.#f64(2),
      radiusKmP90: this.#f64(3), sunErrorMinutesP50: this.#f64(4), sunErrorMinutesP90: this.#f64(5),
      zoneTabSunErrorMinutesP90: this.#f64(6),
    };
  }

  // `text` read whole and strictly as a coordinate, as Places.h's
  // coordinateFromString reads it: a RangeError for text that is none.
  coordinateFromString(text) {
    if (!this.#putText(text, "text") || this.#module.solvane_js_coordinate_from_string() !== OK) {
      throw new RangeError(`text: ${shown(text)} is not a coordinate (LAT,LON in decimal degrees, or ISO 6709 such as +4852+00220)`);
    }
    return { latitude: this.#f64(0), longitude: this.#f64(1), roundingDegrees: this.#f64(2) };
  }

  timeZonesForCountry(countryCode) {
    if (!this.#putText(countryCode, "countryCode")) return [];
    this.#module.solvane_js_zones_for_country();
    const zones = this.#fields(1)[0];
    return zones === "" ? [] : zones.split(",");
  }

  // The zone the almanac's functions take their day in: `zone`, or with
  // null the system's (UTC in WebAssembly).
  setDefaultTimeZone(zone) {
    if (zone === null || zone === undefined) {
      this.#module.solvane_js_set_default_zone(1);
      return;
    }
    this.#putZone(zone);
    this.#check(this.#module.solvane_js_set_default_zone(0), zone);
  }

  defaultTimeZoneName() {
    this.#module.solvane_js_default_zone_name();
    return this.#fields(1)[0];
  }

  #almanac(latitude, longitude, when, event, zenith = 90) {
    const [seconds, ns] = instantOf(when, "when");
    const found = this.#check(this.#module.solvane_js_almanac(
        number(latitude, "latitude"), number(longitude, "longitude"), seconds, ns, event,
        number(zenith, "zenith")));
    return found ? this.#instant(0) : null;
  }

  // The Almanac for Computers' event of the day of `when` in the default
  // zone: `sunEvent` 0 rising, any other setting, at `zenith` degrees.
  dateForSunEvent(latitude, longitude, when, sunEvent, zenith) {
    if (!Number.isInteger(sunEvent)) throw new TypeError("sunEvent: not an integer");
    return this.#almanac(latitude, longitude, when, sunEvent === 0 ? 0 : 1, zenith);
  }

  sunriseDate(latitude, longitude, when) { return this.#almanac(latitude, longitude, when, 2); }

  sunsetDate(latitude, longitude, when) { return this.#almanac(latitude, longitude, when, 3); }

  dawnDate(latitude, longitude, when) { return this.#almanac(latitude, longitude, when, 4); }

  duskDate(latitude, longitude, when) { return this.#almanac(latitude, longitude, when, 5); }

  canonicalTimeZoneName(zone) {
    this.#putZone(zone);
    return this.#check(this.#module.solvane_js_canonical_name(), zone) ? this.#fields(1)[0] : null;
  }

  zoneCountryCode(zone) {
    this.#putZone(zone);
    return this.#check(this.#module.solvane_js_zone_country_code(), zone) ? this.#fields(1)[0] : null;
  }

  countryName(countryCode) {
    if (!this.#putText(countryCode, "countryCode")) return null;
    return this.#check(this.#module.solvane_js_country_name()) ? this.#fields(1)[0] : null;
  }

  // The sun's position and phase. The hot path: the module checks the
  // place and the instant, and only a refused call is checked again here,
  // for its message; a Date goes over as its milliseconds, an Instant as
  // its seconds and nanoseconds.
  #sunCall(fn, latitude, longitude, when) {
    if (typeof latitude === "number" && typeof longitude === "number" && when instanceof Date) {
      let status;
      if (when instanceof Instant) {
        const [seconds, ns] = when.parts;
        status = fn(latitude, longitude, seconds, ns);
      } else {
        status = fn(latitude, longitude, when.getTime(), NaN);
      }
      if (status === OK) return;
      latitudeOf(latitude), number(longitude, "longitude"), instantOf(when, "when");
      this.#check(status);
    }
    latitudeOf(latitude), number(longitude, "longitude"), instantOf(when, "when");
  }

  // The view of the module's memory that the numbers out are read from,
  // taken again only when the memory has grown (the old view is then empty).
  #heap() {
    if (this.#f64s.length === 0) this.#f64s = this.#views.f64;
    return this.#f64s;
  }

  // options: { height, horizon, temperature, pressure, apparent } (Observer.h);
  // the elevation apparent with `apparent`, true otherwise.
  sunPosition(latitude, longitude, when, options = undefined) {
    if (options === undefined) {
      this.#sunCall(this.#sunPosition, latitude, longitude, when);
      const heap = this.#heap();
      return { elevation: heap[this.#out], azimuth: heap[this.#out + 1] };
    }
    const observer = observerOf(options);
    const apparent = apparentOf(options);
    const [seconds, ns] = instantOf(when, "when");
    this.#putObserver(observer);
    this.#check(this.#module.solvane_js_sun_position_seen(latitudeOf(latitude), number(longitude, "longitude"),
                                                           seconds, ns, apparent ? 1 : 0));
    return { elevation: this.#f64(0), azimuth: this.#f64(1) };
  }

  sunPhase(latitude, longitude, when) {
    this.#sunCall(this.#sunPhase, latitude, longitude, when);
    return SUN_PHASES[this.#heap()[this.#out]];
  }

  // elevation null or undefined with options: sunrise and sunset as the
  // observer of `options` ({ height, horizon, temperature, pressure,
  // trueSemidiameter }) sees them.
  sunTimes(latitude, longitude, day, zone, elevation = undefined, options = undefined) {
    const observer = observerOf(options);
    const [y, m, d] = dayOf(day);
    this.#putZone(zone);
    if ((elevation === undefined || elevation === null) && observer !== null) {
      this.#putObserver(observer);
      this.#check(this.#module.solvane_js_sun_times_seen(latitudeOf(latitude), number(longitude, "longitude"),
                                                          y, m, d), zone);
      return this.#times(0);
    }
    elevation ??= SUNRISE_ELEVATION;
    this.#check(this.#module.solvane_js_sun_times(latitudeOf(latitude), number(longitude, "longitude"),
                                                   y, m, d, number(elevation, "elevation")), zone);
    return this.#times(0);
  }

  sunCrossings(latitude, longitude, day, zone, elevation = undefined, options = undefined) {
    const observer = observerOf(options);
    const [y, m, d] = dayOf(day);
    this.#putZone(zone);
    if ((elevation === undefined || elevation === null) && observer !== null) {
      this.#putObserver(observer);
      this.#check(this.#module.solvane_js_sun_crossings_seen(latitudeOf(latitude),
                                                              number(longitude, "longitude"), y, m, d), zone);
    } else {
      this.#check(this.#module.solvane_js_sun_crossings(latitudeOf(latitude), number(longitude, "longitude"),
                                                         y, m, d, number(elevation ?? SUNRISE_ELEVATION, "elevation")),
                  zone);
    }
    const crossings = [];
    for (let i = 0; i < this.#f64(0); ++i) {
      crossings.push({ when: this.#instant(1 + 3 * i), direction: DIRECTIONS[this.#f64(3 + 3 * i)] });
    }
    return crossings;
  }

  sunDay(latitude, longitude, day, zone, options = undefined) {
    const observer = observerOf(options);
    const [y, m, d] = dayOf(day);
    this.#putZone(zone);
    if (observer !== null) {
      this.#putObserver(observer);
      this.#check(this.#module.solvane_js_sun_day_seen(latitudeOf(latitude), number(longitude, "longitude"),
                                                        y, m, d), zone);
    } else {
      this.#check(this.#module.solvane_js_sun_day(latitudeOf(latitude), number(longitude, "longitude"),
                                                   y, m, d), zone);
    }
    const noonElevation = this.#f64(38);
    return {
      start: this.#instant(0), end: this.#instant(2),
      sunrise: this.#times(4), civilTwilight: this.#times(9), nauticalTwilight: this.#times(14),
      astronomicalTwilight: this.#times(19), goldenHour: this.#times(24), blueHour: this.#times(29),
      solarNoon: this.#instant(34), solarMidnight: this.#instant(36),
      noonElevation: Number.isNaN(noonElevation) ? null : noonElevation,
      daylight: this.#f64(39),
    };
  }

  #sunCrossing(latitude, longitude, when, elevation, direction, previous) {
    const [seconds, ns] = instantOf(when, previous ? "before" : "after");
    const found = this.#check(this.#module.solvane_js_sun_crossing(
        latitudeOf(latitude), number(longitude, "longitude"), seconds, ns, number(elevation, "elevation"),
        directionCode(direction), previous));
    return found ? { when: this.#instant(0), direction: DIRECTIONS[this.#f64(2)] } : null;
  }

  #seenCrossing(latitude, longitude, when, direction, previous, moon, observer) {
    const [seconds, ns] = instantOf(when, previous ? "before" : "after");
    this.#putObserver(observer);
    const found = this.#check(this.#module.solvane_js_crossing_seen(
        latitudeOf(latitude), number(longitude, "longitude"), seconds, ns, directionCode(direction), previous,
        moon));
    return found ? { when: this.#instant(0), direction: DIRECTIONS[this.#f64(2)] } : null;
  }

  nextSunCrossing(latitude, longitude, after, elevation = undefined, direction = undefined,
                  options = undefined) {
    const observer = observerOf(options);
    if ((elevation === undefined || elevation === null) && observer !== null) {
      return this.#seenCrossing(latitude, longitude, after, direction, 0, 0, observer);
    }
    return this.#sunCrossing(latitude, longitude, after, elevation ?? SUNRISE_ELEVATION, direction, 0);
  }

  previousSunCrossing(latitude, longitude, before, elevation = undefined, direction = undefined,
                      options = undefined) {
    const observer = observerOf(options);
    if ((elevation === undefined || elevation === null) && observer !== null) {
      return this.#seenCrossing(latitude, longitude, before, direction, 1, 0, observer);
    }
    return this.#sunCrossing(latitude, longitude, before, elevation ?? SUNRISE_ELEVATION, direction, 1);
  }

  moonPosition(latitude, longitude, when, options = undefined) {
    const observer = observerOf(options);
    const apparent = apparentOf(options);
    const [seconds, ns] = instantOf(when, "when");
    if (observer === null && !apparent) {
      this.#check(this.#module.solvane_js_moon_position(latitudeOf(latitude), number(longitude, "longitude"),
                                                         seconds, ns));
    } else {
      this.#putObserver(observer);
      this.#check(this.#module.solvane_js_moon_position_seen(latitudeOf(latitude),
                                                              number(longitude, "longitude"), seconds, ns,
                                                              apparent ? 1 : 0));
    }
    return new MoonPositionRecord(this.#f64(0), this.#f64(1), this.#f64(2), this.#f64(3),
                                  () => this.#brightLimb(latitude, longitude, seconds, ns, 1));
  }

  moonIllumination(when) {
    const [seconds, ns] = instantOf(when, "when");
    this.#check(this.#module.solvane_js_moon_illumination(seconds, ns));
    return new MoonIlluminationRecord(this.#f64(0), this.#f64(1), this.#f64(2), this.#f64(4) === 1,
                                      MOON_PHASES[this.#f64(3)], () => this.#brightLimb(0, 0, seconds, ns, 0));
  }

  #moonQuarter(when, quarter, previous) {
    const [seconds, ns] = instantOf(when, previous ? "before" : "after");
    let code = -1;
    if (quarter !== undefined && quarter !== null) {
      code = QUARTERS.indexOf(quarter);
      if (code < 0) throw new RangeError(`quarter: ${shown(quarter)}, not one of ${QUARTERS.join(", ")}`);
    }
    const found = this.#check(this.#module.solvane_js_moon_quarter(seconds, ns, code, previous));
    return found ? { when: this.#instant(0), quarter: QUARTERS[this.#f64(2)] } : null;
  }

  nextMoonQuarter(after, quarter = undefined) { return this.#moonQuarter(after, quarter, 0); }

  previousMoonQuarter(before, quarter = undefined) { return this.#moonQuarter(before, quarter, 1); }

  #moonCrossing(latitude, longitude, when, direction, previous) {
    const [seconds, ns] = instantOf(when, previous ? "before" : "after");
    const found = this.#check(this.#module.solvane_js_moon_crossing(
        latitudeOf(latitude), number(longitude, "longitude"), seconds, ns, directionCode(direction), previous));
    return found ? { when: this.#instant(0), direction: DIRECTIONS[this.#f64(2)] } : null;
  }

  nextMoonCrossing(latitude, longitude, after, direction = undefined, options = undefined) {
    const observer = observerOf(options);
    if (observer !== null) return this.#seenCrossing(latitude, longitude, after, direction, 0, 1, observer);
    return this.#moonCrossing(latitude, longitude, after, direction, 0);
  }

  previousMoonCrossing(latitude, longitude, before, direction = undefined, options = undefined) {
    const observer = observerOf(options);
    if (observer !== null) return this.#seenCrossing(latitude, longitude, before, direction, 1, 1, observer);
    return this.#moonCrossing(latitude, longitude, before, direction, 1);
  }

  moonTimes(latitude, longitude, day, zone, options = undefined) {
    const observer = observerOf(options);
    const [y, m, d] = dayOf(day);
    this.#putZone(zone);
    if (observer !== null) {
      this.#putObserver(observer);
      this.#check(this.#module.solvane_js_moon_times_seen(latitudeOf(latitude), number(longitude, "longitude"),
                                                           y, m, d), zone);
    } else {
      this.#check(this.#module.solvane_js_moon_times(latitudeOf(latitude), number(longitude, "longitude"),
                                                      y, m, d), zone);
    }
    return this.#times(0);
  }

  sunCoordinates(when) {
    const [seconds, ns] = instantOf(when, "when");
    this.#check(this.#module.solvane_js_sun_coordinates(seconds, ns));
    return { rightAscension: this.#f64(0), declination: this.#f64(1), distanceAu: this.#f64(2),
             equationOfTimeMinutes: this.#f64(3) };
  }

  #azimuth(latitude, longitude, when, azimuth, moon, previous) {
    const [seconds, ns] = instantOf(when, previous ? "before" : "after");
    const found = this.#check(this.#module.solvane_js_azimuth(
        latitudeOf(latitude), number(longitude, "longitude"), seconds, ns, number(azimuth, "azimuth"), moon,
        previous));
    return found ? this.#instant(0) : null;
  }

  // The first instant within two days at which the body's azimuth is
  // `azimuth` (degrees east of north), or null.
  nextSunAzimuth(latitude, longitude, after, azimuth) {
    return this.#azimuth(latitude, longitude, after, azimuth, 0, 0);
  }

  previousSunAzimuth(latitude, longitude, before, azimuth) {
    return this.#azimuth(latitude, longitude, before, azimuth, 0, 1);
  }

  nextMoonAzimuth(latitude, longitude, after, azimuth) {
    return this.#azimuth(latitude, longitude, after, azimuth, 1, 0);
  }

  previousMoonAzimuth(latitude, longitude, before, azimuth) {
    return this.#azimuth(latitude, longitude, before, azimuth, 1, 1);
  }

  sunShadowTime(latitude, longitude, day, zone, ratio) {
    const [y, m, d] = dayOf(day);
    this.#putZone(zone);
    number(ratio, "ratio");
    if (!(ratio > 0)) throw new RangeError("ratio: not above 0");
    const found = this.#check(this.#module.solvane_js_sun_shadow_time(
        latitudeOf(latitude), number(longitude, "longitude"), y, m, d, ratio), zone);
    return found ? this.#instant(0) : null;
  }

  // The moon's bright limb at an instant already checked: its position
  // angle from the celestial north [0] and from the zenith of the place [1].
  #brightLimb(latitude, longitude, seconds, ns, which) {
    this.#check(this.#module.solvane_js_bright_limb(latitude, longitude, seconds, ns));
    return this.#f64(which);
  }

  nextMoonTransit(latitude, longitude, after, lower = false) {
    if (typeof lower !== "boolean") throw new TypeError("lower: not a boolean");
    const [seconds, ns] = instantOf(after, "after");
    const found = this.#check(this.#module.solvane_js_moon_transit(
        latitudeOf(latitude), number(longitude, "longitude"), seconds, ns, lower ? 1 : 0));
    return found ? { when: this.#instant(0), elevation: this.#f64(2) } : null;
  }

  nextMoonApsis(after) {
    const [seconds, ns] = instantOf(after, "after");
    const found = this.#check(this.#module.solvane_js_moon_apsis(seconds, ns));
    return found ? { when: this.#instant(0), perigee: this.#f64(2) === 1, distanceKm: this.#f64(3),
                     diameterDegrees: this.#f64(4) } : null;
  }

  moonPhaseOfDay(day, zone) {
    const [y, m, d] = dayOf(day);
    this.#putZone(zone);
    this.#check(this.#module.solvane_js_moon_phase_of_day(y, m, d), zone);
    return MOON_PHASES[this.#f64(0)];
  }

  seasons(year) {
    if (!Number.isInteger(year)) throw new TypeError("year: not an integer");
    if (Math.abs(year) > 100000) throw new RangeError("outside the years the library answers");
    this.#check(this.#module.solvane_js_seasons(year));
    return { marchEquinox: this.#instant(0), juneSolstice: this.#instant(2),
             septemberEquinox: this.#instant(4), decemberSolstice: this.#instant(6) };
  }
}
