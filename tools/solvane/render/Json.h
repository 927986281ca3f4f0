// A small JSON writer (RFC 8259) for the command's --json output: objects
// and arrays indented by two blanks, strings escaped, numbers that are not
// finite and absent values written as null.
#ifndef SOLVANE_TOOLS_RENDER_JSON_H_
#define SOLVANE_TOOLS_RENDER_JSON_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::cli {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The key of the next member of the object being written.
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& string(const char* text) { return string(std::string_view(text)); }
  JsonWriter& string(const std::string& text) { return string(std::string_view(text)); }
  JsonWriter& string(const std::optional<std::string>& text);  // null when absent
  JsonWriter& number(double value, int decimals);              // null when not finite
  JsonWriter& integer(long long value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();

  // The text written, with a final newline once the outermost value is closed.
  const std::string& text() const noexcept { return text_; }
  // Forgets the text written so far, once the caller has written it out;
  // the writer goes on where it was, so that a long answer need not be
  // held whole.
  void forgetText() noexcept { text_.clear(); }

 private:
  void beforeValue();
  void open(char bracket);
  void close(char bracket);

  std::string text_;
  std::vector<int> members_;  // members written so far, per open object or array
  bool afterKey_ = false;
};

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_RENDER_JSON_H_
