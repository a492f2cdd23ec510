/*
 * Unit tests of getInfoData, the manifest reader. Each test writes a manifest text into a
 * temporary directory and checks the returned count, the global itemTable and itemCount, and the
 * log. Covered are the field and mode rules, refused sources, the end marker, the clearing of the
 * table, overlong lines, the 256-item cap and the order of the searched locations. trimLineEnd is
 * tested on its own at the end.
 */
#include "install/manifest.h"
#include "driver/foundation/text.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/unit_support.h"

namespace {

// sourceDir points at the temporary directory, and etc is made there because etc/PLOVAINST.CONF is
// the first location getInfoData reads.
class Manifest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.sourceDir = dir_;
    ASSERT_EQ(::mkdir(path("etc").c_str(), 0755), 0);
  }
  // Writes text as etc/PLOVAINST.CONF and returns the count getInfoData reports.
  int readManifest(const std::string& text) {
    write(path("etc/PLOVAINST.CONF"), text);
    return getInfoData();
  }
};

// counted says whether the line yields an item; the expected fields are compared only when it
// does.
struct LineCase {
  const char* line;
  bool counted;
  const char* source;
  const char* destination;
  int mode;
};

TEST_F(Manifest, LineRules) {
  const std::string longSource(48, 's');
  const std::string source47(47, 's');
  // As the table shows, the mode comes from the octal digits after the first "00" in the third
  // field. Zero, or no octal digit after the "00", gives 0755, and a field without "00" gives 0.
  // So "x1005" yields 05 and "0089" yields 0755.
  const std::vector<LineCase> cases = {
      {"setup ./bin 00755\n", true, "setup", "./bin", 0755},
      {"setup\t\t./bin\t00755\n", true, "setup", "./bin", 0755},
      {"a.ppd ? 00644 extra words 00777\n", true, "a.ppd", "?", 0644},  // a fourth field is ignored
      {"setup ./bin\n", true, "setup", "./bin", 0},                    // no mode: no chmod later
      {"setup ./bin 0755\n", true, "setup", "./bin", 0},               // no "00" in it
      {"setup ./bin 0\n", true, "setup", "./bin", 0},
      {"setup ./bin 000\n", true, "setup", "./bin", 0755},             // 0 becomes 0755
      {"setup ./bin x1005\n", true, "setup", "./bin", 05},             // "00" inside a word
      {"setup ./bin 0089\n", true, "setup", "./bin", 0755},            // no octal digits after 00
      {"setup ./bin 00755\r\n", true, "setup", "./bin", 0755},         // CR LF reads like LF
      {"setup\n", true, "setup", "", 0},                               // counted without destination
      {"setup   \n", true, "setup", "", 0},
      {"  setup ./bin 00755\n", false, "", "", 0},                     // starts with a blank
      {"\tsetup ./bin 00755\n", false, "", "", 0},
      {"# setup ./bin 00755\n", false, "", "", 0},
      {"\n", false, "", "", 0},
      {"\r\n", false, "", "", 0},
      {"ppd/*.ppd.gz ? 00644\n", true, "ppd/*.ppd.gz", "?", 0644},     // patterns pass
      {"bin/x;reboot ./bin 00755\n", false, "", "", 0},                // shell characters refused
      {"$(reboot) ./bin 00755\n", false, "", "", 0},
      {"bin/a|b ./bin 00755\n", false, "", "", 0},
      {"-R ./bin 00755\n", false, "", "", 0},                          // would be an option of cp
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const int count = readManifest(c.line);
    // ASSERT stops the case before itemTable is read when the count is wrong.
    ASSERT_EQ(count, c.counted ? 1 : 0);
    EXPECT_EQ(itemCount, count);
    if (!c.counted) continue;
    EXPECT_EQ(itemTable[0].source, c.source);
    EXPECT_EQ(itemTable[0].destination, c.destination);
    EXPECT_EQ(itemTable[0].mode, c.mode);
  }
  // The field widths: 47 characters fit, 48 are refused with a line.
  EXPECT_EQ(readManifest(source47 + " ./bin 00755\n"), 1);
  EXPECT_EQ(itemTable[0].source, source47);
  // A 48-character source is refused with a log line, and the next line is still read, so the
  // refusal costs only its own line.
  EXPECT_EQ(readManifest(longSource + " ./bin 00755\nnext ./etc 00644\n"), 1);
  EXPECT_EQ(itemTable[0].source, "next");
  EXPECT_TRUE(Contains(logged(), "Manifest item '" + longSource + "' is longer than 47 characters; skipped.\n"));
  EXPECT_TRUE(Contains(logged(), "Manifest item 'bin/x;reboot' holds characters other than a file name"));
}

TEST_F(Manifest, EndMarkerComesBeforeTheCommentTest) {
  // The marker ends reading even inside a "#" line: in the second text b1 is never read, so the
  // marker test runs before the comment test.
  EXPECT_EQ(readManifest("@@NULL\nsetup ./bin 00755\n"), 0);
  EXPECT_EQ(readManifest("a1 ./bin 00755\n# list ends here @@NULL\nb1 ./bin 00755\n"), 1);
  EXPECT_EQ(readManifest("a1 ./bin 00755\nb1 ./etc\nc1 . 00644\n"), 3);  // no marker: to the end
  EXPECT_EQ(itemTable[2].source, "c1");
  EXPECT_EQ(itemTable[2].destination, ".");
}

// After a read of two items, a read of one must leave no stale entry: slot 0 has mode 0 and slot 1
// an empty source.
TEST_F(Manifest, EveryReadStartsFromAClearedTable) {
  readManifest("a1 ./bin 00755\nb1 ./etc 00644\n");
  EXPECT_EQ(readManifest("c1 ./bin\n"), 1);
  EXPECT_EQ(itemTable[0].mode, 0);
  EXPECT_EQ(itemTable[1].source, "");
}

// A line longer than one read of 255 characters is refused whole: its
// rest never becomes an item of its own, nor its first part one that misses
// what followed. Up to 255 characters, and blanks or a CR beyond, it stands.
TEST_F(Manifest, ALineLongerThanAPartIsRefusedWhole) {
  // 14 characters and 241 blanks make 255, and "b1 …" follows with no newline. That line is longer
  // than 255, so a1 and b1 both fall and only c1 counts.
  const std::string first = "a1 ./bin 00755" + std::string(255 - 14, ' ');
  EXPECT_EQ(readManifest(first + "b1 /etc/cron.d 00644\nc1 ./etc 00644\n"), 1);
  EXPECT_EQ(itemTable[0].source, "c1");
  EXPECT_TRUE(Contains(logged(), "Manifest item 'a1' stands on a line longer than 255 characters; "
                                 "the whole line is skipped.\n"));
  // 15 characters and 240 x's make exactly 255 before the line end, so the line stands whether it
  // ends in LF, CR LF or blanks and LF.
  const std::string exactly = "a1 ./bin 00755 " + std::string(255 - 15, 'x');
  for (const std::string end : {"\n", "\r\n", "   \n"}) {
    SCOPED_TRACE(end.size());
    EXPECT_EQ(readManifest(exactly + end + "c1 ./etc 00644\n"), 2);
    EXPECT_EQ(itemTable[0].source, "a1");
  }
  // A comment or the end marker stays what it is, however long.
  EXPECT_EQ(readManifest("#" + std::string(300, 'c') + " x1 ./bin 00755\nc1 ./etc\n"), 1);
  EXPECT_EQ(itemTable[0].source, "c1");
}

TEST_F(Manifest, ReadingStopsAfter256Items) {
  std::string text;
  // Of 300 items the first 256 are kept, item255 being the last, and the overflow is logged with
  // the file's path.
  for (int i = 0; i < 300; ++i) text += "item" + std::to_string(i) + " ./bin 00755\n";
  EXPECT_EQ(readManifest(text), 256);
  EXPECT_EQ(itemTable[255].source, "item255");
  EXPECT_TRUE(Contains(logged(), path("etc/PLOVAINST.CONF") +
                                  " lists more than 256 items; reading stopped after item 256.\n"));
  std::string exactly;
  for (int i = 0; i < 256; ++i) exactly += "item" + std::to_string(i) + " ./bin 00755\n";
  const std::string before = logged();
  // Exactly 256 items and then the marker: only the location line is logged, with no overflow
  // line.
  EXPECT_EQ(readManifest(exactly + "@@NULL\n"), 256);
  EXPECT_EQ(logged(), before + "PLOVAINST.CONF = " + path("etc/PLOVAINST.CONF") + ".\n");  // 256 fit
}

TEST_F(Manifest, LocationsAndTheirLogLines) {
  // With both files present the etc one wins; once it is removed the top-level one is read. A
  // manifestName that does not exist gives 0 and a "Cannot open info file" line.
  write(path("etc/PLOVAINST.CONF"), "fromEtc ./bin 00755\n");
  write(path("PLOVAINST.CONF"), "fromTop ./bin 00755\n");
  EXPECT_EQ(getInfoData(), 1);
  EXPECT_EQ(itemTable[0].source, "fromEtc");
  std::filesystem::remove(path("etc/PLOVAINST.CONF"));
  EXPECT_EQ(getInfoData(), 1);
  EXPECT_EQ(itemTable[0].source, "fromTop");
  state.manifestName = "OTHER.CONF";
  EXPECT_EQ(getInfoData(), 0);
  EXPECT_EQ(logged(), "PLOVAINST.CONF = " + path("etc/PLOVAINST.CONF") + ".\n" +
                          "PLOVAINST.CONF = " + path("PLOVAINST.CONF") + ".\n" +
                          "Cannot open info file: '" + path("OTHER.CONF") + "'.\n");
}

// Only LF, CR and blanks are cut from the end; a tab stays, so "a\t\n" becomes "a\t".
TEST(TrimLineEnd, CutsLineFeedsReturnsAndBlanksOnly) {
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"a b \r\n", "a b"}, {"a\t\n", "a\t"}, {" \r \n", ""}, {"", ""}, {"x\r\r", "x"}}) {
    std::string t = in;
    trimLineEnd(t);
    EXPECT_EQ(t, out) << in;
  }
}

}  // namespace
