/*
 * Expands a format by walking it once and copying plain characters. Each conversion takes the next
 * argument in turn and writes it only when the variant holds the type the conversion wants.
 * Numbers go through snprintf, in decimal or octal.
 */
#include "driver/foundation/format.h"

#include <cstdio>

namespace fmt_detail {

static void appendNumber(std::string& out, long long value, bool octal) {
  char digits[32];
  std::snprintf(digits, sizeof digits, octal ? "%llo" : "%lld", value);
  out += digits;
}

std::string formatArgs(std::string_view fmt, const std::vector<Arg>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    // A '%' as the last character has no conversion after it, so it is copied as it stands.
    if (fmt[i] != '%' || i + 1 == fmt.size()) {
      out += fmt[i];
      continue;
    }
    const char conversion = fmt[++i];
    if (conversion == '%') {
      out += '%';
      continue;
    }
    // An argument is used up even when its type does not fit, so format("%d %s", "x", "y") gives
    // "%? y".
    const Arg* arg = next < args.size() ? &args[next++] : nullptr;
    const auto* text = arg ? std::get_if<std::string_view>(arg) : nullptr;
    const auto* number = arg ? std::get_if<long long>(arg) : nullptr;
    const auto* character = arg ? std::get_if<char>(arg) : nullptr;
    if (conversion == 's' && text) {
      out += *text;
    } else if ((conversion == 'd' || conversion == 'o') && number) {
      appendNumber(out, *number, conversion == 'o');
    } else if (conversion == 'c' && character) {
      out += *character;
    } else {
      out += "%?";
    }
  }
  return out;
}

}  // namespace fmt_detail
