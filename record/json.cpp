#include "record/json.h"

#include <unistd.h>

#include "discovery/replacement.h"

std::string jsonText(const Json& document) {
  return document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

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

bool writeRecordFile(const std::string& path, const std::string& text) {
  const FileAttributes attributes =
      attributesOf(path).value_or(FileAttributes{::geteuid(), ::getegid(), 0644, std::nullopt});
  return replaceFile(path, text, attributes);
}

Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }
