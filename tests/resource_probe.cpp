// Runs library calls named on the command line, one output line each, for
// tests that need a process and a resource folder of their own:
//
//   solvane_probe RESOURCE COMMAND [ARG] ...
//
// RESOURCE is the zone.tab that the loaded copy of libsolvane reads; the
// commands hide, restore and write change it between calls. The other tz
// tables lie beside it: hidefile, restorefile and writefile change one of
// them by name, hidefolder and restorefolder all at once.
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "solvane/Solvane.h"

namespace fs = std::filesystem;
using namespace solvane;

namespace {

std::string describe(const std::shared_ptr<const CLLocation>& location) {
  if (!location) return "nil";
  char text[64];
  std::snprintf(text, sizeof text, "%.17g %.17g", location->coordinate().latitude,
                location->coordinate().longitude);
  return text;
}

// "\t" and "\n" in an argument stand for a tab and a line feed.
std::string unescape(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 't' || text[i + 1] == 'n')) {
      result += text[++i] == 't' ? '\t' : '\n';
    } else {
      result += text[i];
    }
  }
  return result;
}

// A zone name, or a number of seconds east of UTC for a fixed zone.
std::shared_ptr<const NSTimeZone> zoneNamed(const std::string& name) {
  if (!name.empty() && name.find_first_not_of("+-0123456789") == std::string::npos) {
    return NSTimeZone::timeZoneForSecondsFromGMT(std::stoi(name));
  }
  return NSTimeZone::timeZoneWithName(name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const fs::path resource = argv[1];
  const fs::path hidden = resource.string() + ".hidden";
  std::shared_ptr<const CLLocation> lastLocation;
  for (int i = 2; i < argc; ++i) {
    const std::string command = argv[i];
    auto argument = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (command == "country") {
      const auto zone = zoneNamed(argument());
      const auto code = zone ? ISO3166CountryCode(*zone) : std::nullopt;
      std::cout << code.value_or("nil") << '\n';
    } else if (command == "location") {
      const auto zone = zoneNamed(argument());
      const auto location = zone ? approximateLocation(*zone) : nullptr;
      const bool same = location && location == lastLocation;
      std::cout << describe(location) << (same ? " same" : "") << '\n';
      if (location) lastLocation = location;
    } else if (command == "record") {
      const auto record = QV_timeZoneDictForTimeZoneName(argument());
      std::cout << (record
                        ? record->countryCode + " " + record->coordinates + " " + record->timeZone
                        : "nil")
                << '\n';
    } else if (command == "records") {
      const auto table = QV_recordsByTimeZoneFromZoneTabFile(std::nullopt, std::nullopt);
      std::cout << (table ? std::to_string(table->size()) : "nil") << '\n';
    } else if (command == "preload") {
      preloadTimeZoneLocationTable();
      std::cout << "preloaded\n";
    } else if (command == "hide") {
      fs::rename(resource, hidden);
      std::cout << "hidden\n";
    } else if (command == "restore") {
      fs::rename(hidden, resource);
      std::cout << "restored\n";
    } else if (command == "write") {
      std::ofstream(resource, std::ios::binary | std::ios::trunc) << unescape(argument());
      std::cout << "written\n";
    } else if (command == "canonical") {
      std::cout << canonicalTimeZoneName(argument()).value_or("nil") << '\n';
    } else if (command == "iso6709") {
      std::cout << zoneISO6709(argument()).value_or("nil") << '\n';
    } else if (command == "zone") {
      // "America/New_York US US 40.714166666666664 -74.00638888888889 Eastern (most areas)"
      const auto place = zoneLocation(argument());
      if (!place) {
        std::cout << "nil\n";
        continue;
      }
      std::string codes;
      for (const std::string& code : place->countryCodes)
        codes += (codes.empty() ? "" : ",") + code;
      char coordinate[64];
      std::snprintf(coordinate, sizeof coordinate, "%.17g %.17g", place->coordinate.latitude,
                    place->coordinate.longitude);
      std::cout << place->zoneName << ' ' << place->countryCode << ' ' << codes << ' ' << coordinate
                << (place->comment.empty() ? "" : " ") << place->comment << '\n';
    } else if (command == "countryname") {
      std::cout << countryName(argument()).value_or("nil") << '\n';
    } else if (command == "zones") {
      std::string names;
      for (const std::string& name : timeZonesForCountry(argument())) {
        names += (names.empty() ? "" : " ") + name;
      }
      std::cout << (names.empty() ? "none" : names) << '\n';
    } else if (command == "hidefile" || command == "restorefile") {
      const fs::path file = resource.parent_path() / argument();
      const fs::path away = file.string() + ".hidden";
      if (command == "hidefile") {
        fs::rename(file, away);
      } else {
        fs::rename(away, file);
      }
      std::cout << (command == "hidefile" ? "hidden\n" : "restored\n");
    } else if (command == "writefile") {
      const fs::path file = resource.parent_path() / argument();
      std::ofstream(file, std::ios::binary | std::ios::trunc) << unescape(argument());
      std::cout << "written\n";
    } else if (command == "growfile") {
      // The table padded with NUL bytes to a size, a file too big to be one.
      const fs::path file = resource.parent_path() / argument();
      fs::resize_file(file, std::stoull(argument()));
      std::cout << "grown\n";
    } else if (command == "repeatfile") {
      // A table of one piece repeated and a tail: "repeatfile NAME PIECE COUNT TAIL".
      const fs::path file = resource.parent_path() / argument();
      const std::string piece = unescape(argument());
      const std::size_t count = std::stoull(argument());
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      for (std::size_t k = 0; k < count; ++k) out << piece;
      out << unescape(argument());
      std::cout << "written\n";
    } else if (command == "fifofile") {
      // A FIFO where a table should be: never opened for reading.
      const std::string fifo = (resource.parent_path() / argument()).string();
      std::cout << (::mkfifo(fifo.c_str(), 0600) == 0 ? "made\n" : "failed\n");
    } else if (command == "folderfile") {
      // A folder where a table should be: not a regular file, never read.
      fs::create_directory(resource.parent_path() / argument());
      std::cout << "made\n";
    } else if (command == "hidefolder" || command == "restorefolder") {
      const fs::path folder = resource.parent_path();
      const fs::path away = folder.string() + ".hidden";
      if (command == "hidefolder") {
        fs::rename(folder, away);
      } else {
        fs::rename(away, folder);
      }
      std::cout << (command == "hidefolder" ? "hidden\n" : "restored\n");
    } else if (command == "system") {
      std::cout << NSTimeZone::systemTimeZone()->name() << '\n';
    } else if (command == "system-ignored-tz") {
      std::cout << NSTimeZone::systemTimeZone()->name() << '\n'
                << (NSTimeZone::systemTimeZoneIgnoredTZ() ? "ignored" : "read") << '\n';
    } else if (command == "system-offsets") {
      // The system zone's name, then "agree" when its offset equals the C
      // library's every 4 h 13 min from 1901 to 2100, else the first instant
      // where they differ.
      const auto zone = NSTimeZone::systemTimeZone();
      std::cout << zone->name() << '\n';
      ::tzset();
      std::string verdict = "agree";
      for (std::int64_t t = -2177452800; t < 4102444800; t += 15180) {
        const std::time_t instant = static_cast<std::time_t>(t);
        std::tm local{};
        ::localtime_r(&instant, &local);
        const int mine =
            zone->secondsFromGMTForDate(std::chrono::system_clock::from_time_t(instant));
        if (mine != local.tm_gmtoff) {
          verdict = "differ at " + std::to_string(t) + ": " + std::to_string(mine) + " " +
                    std::to_string(local.tm_gmtoff);
          break;
        }
      }
      std::cout << verdict << '\n';
    } else if (command == "maxrss") {
      struct rusage usage {};
      ::getrusage(RUSAGE_SELF, &usage);
      std::cout << usage.ru_maxrss << '\n';  // KiB
    } else if (command == "library") {
      // A function: a data symbol may have been copied into the program.
      Dl_info info;
      const bool found =
          dladdr(reinterpret_cast<const void*>(&sunriseDate), &info) != 0 && info.dli_fname;
      std::cout << (found ? fs::canonical(info.dli_fname).string() : "nil") << '\n';
    } else {
      std::cerr << "unknown command " << command << '\n';
      return 2;
    }
  }
  return 0;
}
