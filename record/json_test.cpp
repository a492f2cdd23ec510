/*
 * Checks that ListedJson's pieces, joined in order, give exactly jsonText of the whole document,
 * both as one string and through writeRecordFile. Also checks that copyRecordFile copies only a
 * regular file.
 */
#include "record/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit_support.h"

using unit_test::readFile;
using unit_test::TempDir;

namespace {

// A document with members before and after its list, one of them an object
// holding a member of the list's name.
Json documentAround(const Json& list) {
  // The nested "queues" member and the members after the list make sure the list's place is found
  // at the top level and that the tail keeps what follows it.
  return Json{{"package", "Plova"},
              {"inner", {{"queues", "not the list"}, {"n", 1}}},
              {"queues", list},
              {"failures", Json::array({"a", "b"})},
              {"empty", Json::object()}};
}

}  // namespace

// The list written a piece at a time reads exactly as the whole document's
// text, whatever the entries hold.
TEST(ListedJson, ThePiecesMakeTheWholeDocumentsText) {
  // Entries of several shapes: nested objects, empty ones, null, a byte that is not UTF-8 with
  // quotes and a newline to escape, and a bare string.
  const std::vector<Json> entries = {
      Json{{"name", "q1"}, {"carried", {{"PageSize", "A4"}, {"Duplex", "None"}}}, {"backup", nullptr}},
      Json{{"name", "q2"}, {"carried", Json::object()}, {"dropped", Json::array()}},
      Json{{"name", "L\xfcmen \"quoted\"\n"}, {"oldVersion", 1}},
      Json("a plain text"),
  };
  // Runs from zero entries, whose list is written "[]", up to all four.
  for (std::size_t count = 0; count <= entries.size(); ++count) {
    const std::vector<Json> taken(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count));
    ListedJson pieces(documentAround(nullptr), "queues");
    std::string text = pieces.head();
    for (const Json& entry : taken) text += pieces.entry(entry);
    text += pieces.tail();
    EXPECT_EQ(text, jsonText(documentAround(Json(taken)))) << count << " entries";

    TempDir dir;
    ASSERT_TRUE(writeRecordFile(dir / "doc.json", ListedJson(documentAround(nullptr), "queues"), taken,
                                [](const Json& entry) { return entry; }));
    EXPECT_EQ(readFile(dir / "doc.json"), text) << count << " entries";
  }
}

TEST(CopyRecordFile, CopiesARegularFileWholeAndNothingElse) {
  TempDir dir;
  std::string big;
  // More than 200000 bytes, so the 65536-byte block is read several times.
  for (int i = 0; big.size() < 200000; ++i) big += "line " + std::to_string(i) + "\n";
  unit_test::writeFile(dir / "record.json", big);
  EXPECT_TRUE(copyRecordFile(dir / "record.json", dir / "record.json.1"));
  EXPECT_EQ(readFile(dir / "record.json.1"), big);
  ASSERT_EQ(::symlink((dir / "record.json").c_str(), (dir / "link.json").c_str()), 0);
  EXPECT_FALSE(copyRecordFile(dir / "link.json", dir / "link.json.1"));
  EXPECT_FALSE(copyRecordFile(dir / "missing.json", dir / "missing.json.1"));
  // Neither the link, which is not followed, nor the missing source leaves a file at the
  // destination.
  EXPECT_FALSE(std::filesystem::exists(dir / "link.json.1"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.json.1"));
}
