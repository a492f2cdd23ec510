// JSON documents of the record files, written and read with the nlohmann
// JSON library. Keys keep the order in which they were added.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "discovery/replacement.h"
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

// The text of a document with one long list (a member of the document's own
// holding thousands of queues), made in pieces so that the list never
// stands in memory as a whole: head(), entry(e) for each entry in order,
// tail(). The pieces joined are jsonText of the document with the entries
// in that member.
class ListedJson {
 public:
  // document: the whole document but the list; its member listKey (present,
  // any value) marks the list's place.
  ListedJson(Json document, const std::string& listKey);
  const std::string& head() const { return head_; }
  std::string entry(const Json& value);
  std::string tail() const;

 private:
  std::string head_;
  std::string tail_;
  bool any_ = false;
};

// Writes text to path through a fresh file renamed into place (owner and
// mode of the file it replaces, else root's and 0644).
bool writeRecordFile(const std::string& path, const std::string& text);

// The same for a document with one long list: the entries of entries
// (a range), each made into JSON by toJson as it is written.
template <typename Range, typename ToJson>
bool writeRecordFile(const std::string& path, ListedJson document, Range&& entries, ToJson toJson);

// Copies the regular file from (a link is not followed) to to, the same way,
// a block at a time. False when from cannot be read or to not be written.
bool copyRecordFile(const std::string& from, const std::string& to);

// A text or JSON null.
Json textOrNull(const std::optional<std::string>& text);

// The attributes writeRecordFile gives path.
FileAttributes recordFileAttributes(const std::string& path);

template <typename Range, typename ToJson>
bool writeRecordFile(const std::string& path, ListedJson document, Range&& entries, ToJson toJson) {
  Replacement fresh(path);
  bool written = fresh.write(document.head());
  for (const auto& entry : entries)
    if (written) written = fresh.write(document.entry(toJson(entry)));
  return written && fresh.write(document.tail()) && fresh.commit(recordFileAttributes(path));
}
