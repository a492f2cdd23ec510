#include "queues/ppd_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit_support.h"

using unit_test::TempDir;
using unit_test::writeFile;

namespace {

const std::string kLetter =
    "*PPD-Adobe: \"4.3\"\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
    "*PageSize Letter: \"\"\n*PageSize A4: \"\"\n*CloseUI: *PageSize\n";
const std::string kDuplex =
    "*PPD-Adobe: \"4.3\"\n*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n"
    "*Duplex None: \"\"\n*CloseUI: *Duplex\n";
const std::string kSeveral =
    "*PPD-Adobe: \"4.3\"\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize Letter: \"\"\n"
    "*PageSize A4: \"\"\n*CloseUI: *PageSize\n*OpenUI *Ghost: PickOne\n*Ghost On: \"\"\n*CloseUI: *Ghost\n"
    "*OpenGroup: Extra\n*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None: \"\"\n"
    "*Duplex DuplexTumble: \"\"\n*CloseUI: *Duplex\n*CloseGroup: Extra\n";
const std::string kBroken = "*PPD-Adobe: \"4.3\"\n*% " + std::string(300, 'x') + "\n";

// "keyword=default:choice,choice;" for each option; "none" when unreadable.
std::string shown(const std::optional<std::vector<PpdOption>>& options) {
  if (!options) return "none";
  std::string text;
  for (const PpdOption& o : *options) {
    text += o.keyword + "=" + o.defaultChoice + ":";
    for (const std::string& c : o.choices) text += c + ",";
    text += ";";
  }
  return text;
}

}  // namespace

// The cache answers by content: a file gets what its bytes give now, also
// at a path read before with other bytes, and a link (whose bytes are not
// taken) is read by the library as before.
TEST(PpdOptionsCache, AnswersWhatTheFilesBytesGiveWhateverItsPath) {
  TempDir dir;
  PpdOptionsCache cache;
  const std::string a = dir / "a.ppd", b = dir / "b.ppd", link = dir / "link.ppd";
  writeFile(a, kLetter);
  EXPECT_EQ(shown(cache.options(a)), "PageSize=Letter:Letter,A4,;");
  writeFile(b, kLetter);
  EXPECT_EQ(shown(cache.options(b)), "PageSize=Letter:Letter,A4,;");
  // Kept and given back whole: options without a default, in sub-groups.
  writeFile(dir / "several.ppd", kSeveral);
  for (int twice = 0; twice < 2; ++twice)
    EXPECT_EQ(shown(cache.options(dir / "several.ppd")), shown(readPpdOptions(dir / "several.ppd", false)));
  writeFile(a, kDuplex);
  EXPECT_EQ(shown(cache.options(a)), "Duplex=None:None,;");
  EXPECT_TRUE(cache.opens(a));
  writeFile(a, kBroken);
  EXPECT_EQ(shown(cache.options(a)), "none");
  EXPECT_FALSE(cache.opens(a));
  EXPECT_FALSE(cache.opens(dir / "missing.ppd"));
  std::filesystem::create_symlink(b, link);
  EXPECT_EQ(shown(cache.options(link)), "PageSize=Letter:Letter,A4,;");
  EXPECT_TRUE(cache.opens(link));
  writeFile(b, kBroken);
  EXPECT_FALSE(cache.opens(link));
  EXPECT_EQ(shown(cache.options(link)), "none");
}
