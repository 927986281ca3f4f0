// Types of the solvane package (index.js). Instants are Dates to the
// millisecond, toward the past; the Instants it returns also hold their
// exact nanoseconds. Absent answers are null. Bad input throws TypeError (a
// wrong type) or RangeError (NaN, |latitude| > 90, no such day or zone, a
// year the package does not answer: 1900-2100 as built for npm).

export declare const SUNRISE_ELEVATION: number;
export declare const CIVIL_TWILIGHT_ELEVATION: number;
export declare const NAUTICAL_TWILIGHT_ELEVATION: number;
export declare const ASTRONOMICAL_TWILIGHT_ELEVATION: number;
export declare const GOLDEN_HOUR_ELEVATION: number;
export declare const BLUE_HOUR_ELEVATION: number;

export declare class Instant extends Date {
  constructor(seconds: number, nanoseconds: number);
  /** Nanoseconds since 1970-01-01T00:00:00Z, exactly as the library computed them. */
  readonly epochNanoseconds: bigint;
}

export type HorizonState = "crosses" | "alwaysAbove" | "alwaysBelow" | "noAnswer";
export type Direction = "rising" | "setting";
export type SunPhase = "day" | "civilTwilight" | "nauticalTwilight" | "astronomicalTwilight" | "night";
export type MoonPhase = "newMoon" | "waxingCrescent" | "firstQuarter" | "waxingGibbous" | "fullMoon"
  | "waningGibbous" | "lastQuarter" | "waningCrescent";
export type MoonQuarter = "newMoon" | "firstQuarter" | "fullMoon" | "lastQuarter";
/** A calendar day, "YYYY-MM-DD". */
export type Day = string;

export interface ZoneLocation {
  zoneName: string;
  countryCode: string;
  countryName: string | null;
  countryCodes: string[];
  latitude: number;
  longitude: number;
  comment: string;
}
/** Where a zone's people live (GeoNames), and the sun's error that leaves; see Places.h. */
export interface ZonePeople {
  latitude: number; longitude: number; population: number; radiusKmP90: number;
  sunErrorMinutesP50: number; sunErrorMinutesP90: number; zoneTabSunErrorMinutesP90: number;
}
/** A coordinate read from text: degrees, and half the unit of the coarser angle's last digit; see Places.h. */
export interface CoordinateReading { latitude: number; longitude: number; roundingDegrees: number; }
export interface SunPosition { elevation: number; azimuth: number; }
export interface Times { rising: Instant | null; setting: Instant | null; state: HorizonState; }
export interface Crossing { when: Instant; direction: Direction; }
export interface SunDay {
  start: Instant; end: Instant;
  sunrise: Times; civilTwilight: Times; nauticalTwilight: Times; astronomicalTwilight: Times;
  goldenHour: Times; blueHour: Times;
  solarNoon: Instant | null; solarMidnight: Instant | null;
  noonElevation: number | null;
  /** Seconds of the day with the sun at or above SUNRISE_ELEVATION. */
  daylight: number;
}
export interface MoonPosition {
  elevation: number; azimuth: number; distance: number; parallacticAngle: number;
  /** Worked out when read: the bright limb's position angle from the zenith, degrees (-180, 180]. */
  readonly brightLimbZenithAngle: number;
}
export interface MoonIllumination {
  fraction: number; phaseAngle: number; cycle: number; waxing: boolean; phase: MoonPhase;
  /** Worked out when read: the bright limb's position angle from the celestial north, degrees [0, 360). */
  readonly brightLimbAngle: number;
}
/** The observer (Observer.h): metres above the horizon it sees, its skyline, its air. */
export interface ObserverOptions {
  height?: number;
  horizon?: number | [number, number][] | null;
  temperature?: number | null;
  pressure?: number | null;
}
export interface SunObserverOptions extends ObserverOptions { trueSemidiameter?: boolean; }
export interface PositionOptions extends ObserverOptions { apparent?: boolean; }
export interface SunCoordinates { rightAscension: number; declination: number; distanceAu: number; equationOfTimeMinutes: number; }
export interface MoonTransit { when: Instant; elevation: number; }
export interface MoonApsis { when: Instant; perigee: boolean; distanceKm: number; diameterDegrees: number; }
export interface MoonQuarterTime { when: Instant; quarter: MoonQuarter; }
export interface Seasons { marchEquinox: Instant; juneSolstice: Instant; septemberEquinox: Instant; decemberSolstice: Instant; }

export interface Solvane {
  readonly version: string;
  zoneLocation(zone: string): ZoneLocation | null;
  zonePeople(zone: string): ZonePeople | null;
  /** "LAT,LON" in decimal degrees or ISO 6709 as zone.tab writes it ("+4852+00220"), read strictly: a RangeError for other text. */
  coordinateFromString(text: string): CoordinateReading;
  canonicalTimeZoneName(zone: string): string | null;
  /** zone.tab's country code of the zone `zone` stands for ("US/Eastern" -> "US"): zoneLocation's countryCode alone. */
  zoneCountryCode(zone: string): string | null;
  timeZonesForCountry(countryCode: string): string[];
  /** The zone the almanac's functions take their day in; null: the system's (UTC here). */
  setDefaultTimeZone(zone: string | null): void;
  defaultTimeZoneName(): string;
  /** The Almanac for Computers (specified behaviour): sunEvent 0 rising, other setting, zenith in degrees. */
  dateForSunEvent(latitude: number, longitude: number, when: Date, sunEvent: number, zenith: number): Instant | null;
  sunriseDate(latitude: number, longitude: number, when: Date): Instant | null;
  sunsetDate(latitude: number, longitude: number, when: Date): Instant | null;
  dawnDate(latitude: number, longitude: number, when: Date): Instant | null;
  duskDate(latitude: number, longitude: number, when: Date): Instant | null;
  countryName(countryCode: string): string | null;
  sunPosition(latitude: number, longitude: number, when: Date, options?: PositionOptions): SunPosition;
  sunPhase(latitude: number, longitude: number, when: Date): SunPhase;
  sunTimes(latitude: number, longitude: number, day: Day, zone: string, elevation?: number | null, options?: SunObserverOptions): Times;
  sunCrossings(latitude: number, longitude: number, day: Day, zone: string, elevation?: number | null, options?: SunObserverOptions): Crossing[];
  sunDay(latitude: number, longitude: number, day: Day, zone: string, options?: SunObserverOptions): SunDay;
  nextSunCrossing(latitude: number, longitude: number, after: Date, elevation?: number | null, direction?: Direction, options?: SunObserverOptions): Crossing | null;
  previousSunCrossing(latitude: number, longitude: number, before: Date, elevation?: number | null, direction?: Direction, options?: SunObserverOptions): Crossing | null;
  sunCoordinates(when: Date): SunCoordinates;
  nextSunAzimuth(latitude: number, longitude: number, after: Date, azimuth: number): Instant | null;
  previousSunAzimuth(latitude: number, longitude: number, before: Date, azimuth: number): Instant | null;
  sunShadowTime(latitude: number, longitude: number, day: Day, zone: string, ratio: number): Instant | null;
  moonPosition(latitude: number, longitude: number, when: Date, options?: PositionOptions): MoonPosition;
  moonIllumination(when: Date): MoonIllumination;
  nextMoonQuarter(after: Date, quarter?: MoonQuarter): MoonQuarterTime | null;
  previousMoonQuarter(before: Date, quarter?: MoonQuarter): MoonQuarterTime | null;
  nextMoonCrossing(latitude: number, longitude: number, after: Date, direction?: Direction, options?: ObserverOptions): Crossing | null;
  previousMoonCrossing(latitude: number, longitude: number, before: Date, direction?: Direction, options?: ObserverOptions): Crossing | null;
  moonTimes(latitude: number, longitude: number, day: Day, zone: string, options?: ObserverOptions): Times;
  nextMoonAzimuth(latitude: number, longitude: number, after: Date, azimuth: number): Instant | null;
  previousMoonAzimuth(latitude: number, longitude: number, before: Date, azimuth: number): Instant | null;
  nextMoonTransit(latitude: number, longitude: number, after: Date, lower?: boolean): MoonTransit | null;
  nextMoonApsis(after: Date): MoonApsis | null;
  /** The moon's phase of a local day: a quarter's when its instant falls in it, else the phase between. */
  moonPhaseOfDay(day: Day, zone: string): MoonPhase;
  seasons(year: number): Seasons;
}

export interface LoadOptions {
  /** The bytes of dist/solvane_wasm.wasm, where the package cannot read them itself. */
  wasm?: Uint8Array | ArrayBuffer;
}

/** The library, loaded once (later calls give the same object). */
export declare function load(options?: LoadOptions): Promise<Solvane>;
/** The engine's zone from Intl ("UTC" when it reports none). */
export declare function userTimeZone(): string;
