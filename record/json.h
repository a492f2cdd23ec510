// JSON documents of the record files, written and read with the nlohmann
// JSON library. Keys keep the order in which they were added.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "driver/foundation/account.h"

using Json = nlohmann::ordered_json;

// The text of a document, indented; bytes that are not UTF-8 (a Latin-1
// model name) are replaced rather than refused.
std::string jsonText(const Json& document);

// The document of text; none when it is no JSON object.
std::optional<Json> parseJsonObject(const std::string& text);

// A member of an object: its text, number or the texts of its object, when
// it has that type.
std::optional<std::string> textMember(const Json& object, const char* key);
std::optional<int> numberMember(const Json& object, const char* key);

// Writes text to path through a fresh file renamed into place (owner and
// mode of the file it replaces, else root's and 0644).
bool writeRecordFile(const std::string& path, const std::string& text);

// A text or JSON null.
Json textOrNull(const std::optional<std::string>& text);
