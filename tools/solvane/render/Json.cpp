/*
 * Appends JSON to one string, taking separators and indentation from a stack with a member count
 * per open bracket. Each value passes through beforeValue first, so calls must come in document
 * order, a key directly before its value.
 */
#include "render/Json.h"

#include <cmath>
#include <cstdio>

namespace solvane::cli {

void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!members_.empty()) {
    // The count is tested before it is raised: at depth one, the first member gets a newline and
    // two blanks, the second a comma before them.
    text_ += members_.back()++ ? ",\n" : "\n";
    text_.append(2 * members_.size(), ' ');
  }
}

void JsonWriter::open(char bracket) {
  beforeValue();
  text_ += bracket;
  members_.push_back(0);
}

void JsonWriter::close(char bracket) {
  // Read before the pop discards it; a count of 0 keeps an empty object as {} on one line.
  const bool empty = members_.back() == 0;
  members_.pop_back();
  if (!empty) {
    text_ += '\n';
    text_.append(2 * members_.size(), ' ');
  }
  text_ += bracket;
  if (members_.empty()) text_ += '\n';
}

JsonWriter& JsonWriter::beginObject() {
  open('{');
  return *this;
}
JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}
JsonWriter& JsonWriter::beginArray() {
  open('[');
  return *this;
}
JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  // Writes the separator and counts the member, so the flag set below makes the value skip both.
  string(name);
  text_ += ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view value) {
  beforeValue();
  text_ += '"';
  for (const char c : value) {
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      text_ += escaped;
    } else {
      text_ += c;
    }
  }
  text_ += '"';
  return *this;
}

JsonWriter& JsonWriter::string(const std::optional<std::string>& value) {
  return value ? string(*value) : null();
}

JsonWriter& JsonWriter::number(double value, int decimals) {
  // Tested before beforeValue, which null() calls itself; calling it twice would count one array
  // element as two.
  if (!std::isfinite(value)) return null();
  beforeValue();
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  text_ += text;
  return *this;
}

JsonWriter& JsonWriter::integer(long long value) {
  beforeValue();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  beforeValue();
  text_ += "null";
  return *this;
}

}  // namespace solvane::cli
