#include "record/json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "driver/foundation/file_system.h"

namespace {

std::string dumped(const Json& value) { return value.dump(1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Stands in the list's place while the rest of the document is made into
// text. Its text cannot be that of any other member: the list is a member
// of the document itself, the only one of that name, on a line of its own
// at the first indentation, where no line of a value inside another member
// stands.
const char* const kListMark = "\x01list\x01";

}  // namespace

std::string jsonText(const Json& document) { return dumped(document) + "\n"; }

ListedJson::ListedJson(Json document, const std::string& listKey) {
  document[listKey] = kListMark;
  const std::string text = jsonText(document);
  const std::string place = "\n " + dumped(Json(listKey)) + ": ";
  const std::size_t at = text.find(place + dumped(Json(kListMark)));
  head_ = text.substr(0, at + place.size());
  tail_ = text.substr(at + place.size() + dumped(Json(kListMark)).size());
}

// An entry's text at the list's indentation: its own lines two deeper.
std::string ListedJson::entry(const Json& value) {
  std::string text = any_ ? ",\n  " : "[\n  ";
  any_ = true;
  for (const char c : dumped(value)) text += c == '\n' ? std::string("\n  ") : std::string(1, c);
  return text;
}

std::string ListedJson::tail() const { return (any_ ? "\n ]" : "[]") + tail_; }

std::optional<Json> parseJsonObject(const std::string& text) {
  Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  return document;
}

std::optional<std::string> textMember(const Json& object, const char* key) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

std::optional<int> numberMember(const Json& object, const char* key) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_number_integer()) return std::nullopt;
  return member->get<int>();
}

FileAttributes recordFileAttributes(const std::string& path) {
  return attributesOf(path).value_or(FileAttributes{::geteuid(), ::getegid(), 0644, std::nullopt});
}

bool writeRecordFile(const std::string& path, const std::string& text) {
  return replaceFile(path, text, recordFileAttributes(path));
}

bool copyRecordFile(const std::string& from, const std::string& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!in || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  Replacement fresh(to);
  std::vector<char> block(65536);
  for (ssize_t n; (n = ::read(in.get(), block.data(), block.size())) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || !fresh.write(std::string_view(block.data(), static_cast<std::size_t>(n)))) return false;
  }
  return fresh.commit(recordFileAttributes(to));
}

Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }
