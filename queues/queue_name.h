// The one rule for a queue name. A queue's name becomes part of paths (its
// PPD file, /dev/<name>, <installDir>/<name>, its configuration file) and a
// word of commands, so a name is taken only where it enters setup (the scan
// of the CUPS PPD directory, the printers block of the information file) and
// only when it can stand for one directory entry. Whatever holds a QueueName
// may use it as given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// CUPS queue names are at most this long (an 80-byte field).
inline constexpr std::size_t kQueueNameMax = 79;

class QueueName {
 public:
  // The empty name: a printers-block line that names no queue.
  QueueName() = default;

  // The name when text can be one: at most 79 characters, not "." or "..",
  // no "/" and no NUL byte. The empty text gives the empty name; anything
  // else none.
  static std::optional<QueueName> from(std::string_view text);

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }
  bool empty() const { return text_.empty(); }
  bool operator==(std::string_view other) const { return text_ == other; }

 private:
  explicit QueueName(std::string_view text) : text_(text) {}
  std::string text_;
};
