/*
 * Tests option carrying: Options builds a circular OptList of keyword and choice pairs with
 * indexes from 1 and frees it, entries() renders it as index:keyword=choice, and rewrite runs
 * processNewPPD between two temporary files and returns the output. The tests pin the block rules
 * of processNewPPD line by line, the word splitting of parseDefaultLine, findOption's
 * first-character rule, the count and -1 result of getPpdDefaults, and which entries
 * dropUnofferedDefaults removes.
 */
#include "queues/option_carry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/foundation/state.h"
#include "tests/unit_support.h"

using unit_test::CapturedLog;
using unit_test::TempDir;
using unit_test::writeFile;

namespace {

struct Options {
  OptList head;
  Options(std::initializer_list<std::pair<const char*, const char*>> entries) {
    initOptList(&head);
    int index = 0;
    for (auto [keyword, choice] : entries) {
      auto* e = new OptList{};
      e->keyword = keyword;
      e->choice = choice;
      // Indexes count from 1 in list order, so entries() shows whether a removal left the others'
      // numbers alone.
      e->index = ++index;
      addOptList(&head, e);
    }
  }
  ~Options() { freeOptList(&head); }
  std::vector<std::string> entries() {
    std::vector<std::string> all;
    for (OptList* e = head.next; e != &head; e = e->next)
      all.push_back(std::to_string(e->index) + ":" + e->keyword + "=" + e->choice);
    return all;
  }
};

std::string rewrite(const std::string& input, OptList* list, int count) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fputs(input.c_str(), in);
  // in must be rewound so processNewPPD reads from its start; out is rewound likewise before it is
  // read back.
  std::rewind(in);
  EXPECT_EQ(processNewPPD(in, out, list, count), 0);
  std::rewind(out);
  std::string all;
  for (int c; (c = std::fgetc(out)) != EOF;) all += static_cast<char>(c);
  std::fclose(in);
  std::fclose(out);
  return all;
}

}  // namespace

TEST(ProcessNewPpd, RewritesDefaultLinesInsideOptionBlocksOnly) {
  // Each input line and what the rewrite makes of it, in file order.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"*PPD-Adobe: \"4.3\"\n", "*PPD-Adobe: \"4.3\"\n"},
      {"*DefaultPageSize: Letter\n", "*DefaultPageSize: Letter\n"},  // outside any block
      {"*OpenUI *PageSize/Media Size: PickOne\n", "*OpenUI *PageSize/Media Size: PickOne\n"},
      {"*OrderDependency: 10 AnySetup *PageSize\n", "*OrderDependency: 10 AnySetup *PageSize\n"},
      {"*DefaultPageSize:   Letter  % the maker's choice\n", "*DefaultPageSize: A4\n"},
      {"*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n",
       "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"},
      {"*CloseUI: *PageSize\n", "*CloseUI: *PageSize\n"},
      {"*JCLOpenUI *JCLPasscode/Passcode: PickOne\n", "*JCLOpenUI *JCLPasscode/Passcode: PickOne\n"},
      {"*DefaultJCLPasscode: None\n", "*DefaultJCLPasscode: None\n"},
      {"*JCLCloseUI: *JCLPasscode\n", "*JCLCloseUI: *JCLPasscode\n"},
      {"*OpenUI *Duplex/Two-Sided: PickOne\r\n", "*OpenUI *Duplex/Two-Sided: PickOne\r\n"},
      {"*DefaultDuplex: None\r\n", "*DefaultDuplex: DuplexNoTumble\n"},
      {"*% Default without its star stays\r\n", "*% Default without its star stays\r\n"},
      {"*CloseUI: *Duplex\r\n", "*CloseUI: *Duplex\r\n"},
      {"*OpenUI *InputSlot: PickOne\n", "*OpenUI *InputSlot: PickOne\n"},
      {"*DefaultInputSlot: Tray1 Tray2\n", "*DefaultInputSlot: Tray1\n"},  // not collected: first word
      {"*DefaultColorSep: ProcessBlack.60lpi/60 lpi\n", "*DefaultColorSep: ProcessBlack.60lpi/60 lpi\n"},
      {"*DefaultMediaType : Plain\n", "*DefaultMediaType: :\n"},  // the name ends at the blank
      {"*DefaultOwn: Mine\n", "*DefaultOwn: Mine\n"},              // collected with an empty choice
      {"*DefaultResolution:\n", "*DefaultResolution: 1200dpi\n"},  // the last one collected
      {"*CloseUI: *InputSlot\n", "*CloseUI: *InputSlot\n"},
      {"*DefaultResolution: 600dpi\n", "*DefaultResolution: 600dpi\n"},
      {"*% End", "*% End"},
  };
  // The input and the expected output are built from the same pairs, so each line's rewrite stands
  // next to its source.
  std::string input, expected;
  for (const auto& [in, out] : lines) {
    input += in;
    expected += out;
  }
  // Against the lines above: A4 replaces Letter, DuplexNoTumble replaces None and the CR goes,
  // Own's empty choice keeps Mine, and 1200dpi fills an empty value; InputSlot and MediaType are
  // not collected and keep only their first word. The JCL block and the lines after the last
  // *CloseUI stay as they are.
  Options options{{"PageSize", "A4"}, {"Duplex", "DuplexNoTumble"}, {"Own", ""}, {"Resolution", "1200dpi"}};
  CapturedLog log;
  EXPECT_EQ(rewrite(input, &options.head, 4), expected);
  // rfind from position 0 checks that the log begins with the count line.
  EXPECT_EQ(log.text().rfind("processNewPPD(nOptions=4)\n", 0), 0u);
  EXPECT_NE(log.text().find("processNewPPD: Setting new option: *PageSize/A4.\n"), std::string::npos);
  EXPECT_NE(log.text().find("processNewPPD: Setting new option: *Resolution/1200dpi.\n"), std::string::npos);

  // Without collected options every default line in a block is normalised.
  Options none{};
  // With only the head, findOption finds nothing, yet the default line is still rebuilt: the
  // second blank and the trailing x go.
  EXPECT_EQ(rewrite("*OpenUI *PageSize: PickOne\n*DefaultPageSize:  Letter x\n*CloseUI: *PageSize\n", &none.head, 0),
            "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n*CloseUI: *PageSize\n");
}

TEST(ProcessNewPpd, LinesLongerThanOneReadAreTakenWhole) {
  // 300 blanks put the value past the 255 characters of one read.
  const std::string blanks(300, ' ');
  Options options{{"PageSize", "A4"}};
  // A long default line is replaced whole: no rest of it is left behind as
  // a line of its own.
  EXPECT_EQ(rewrite("*OpenUI *PageSize: PickOne\n*DefaultPageSize:" + blanks + "Letter\n*CloseUI: *PageSize\n",
                    &options.head, 1),
            "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*CloseUI: *PageSize\n");
  // A *CloseUI across the 255th character closes the block: the default
  // line after it is outside and stays as it is.
  const std::string outside = "*OpenUI *PageSize: PickOne\n" + std::string(251, ' ') +
                              "*CloseUI: *PageSize\n*DefaultPageSize:  Letter\r\n";
  // The output equals the input: the long *CloseUI line was seen whole, so the default line after
  // it kept its two blanks and CR.
  EXPECT_EQ(rewrite(outside, &options.head, 1), outside);
}

TEST(ParseDefaultLine, NameAndValue) {
  struct Case {
    const char* line;
    std::optional<std::string> name;
    std::string value;
  } cases[] = {
      {"*DefaultPageSize: A4\n", "*PageSize", "A4"},
      {"*DefaultPageSize:A4\tx y", "*PageSize", "A4\tx"},
      {"*DefaultPageSize: \"Quoted\" rest", "*PageSize", "\"Quoted\""},
      {"*DefaultPageSize:    \n", "*PageSize", ""},
      {"*DefaultPageSize:", "*PageSize", ""},
      {"*DefaultMediaType : Plain", "*MediaType", ":"},
      {"*DefaultColorSep: x", std::nullopt, ""},
      {"*PageSize A4: \"\"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // value starts as "unset" and is checked only when a name comes back.
    std::string value = "unset";
    const auto name = parseDefaultLine(c.line, value);
    EXPECT_EQ(name, c.name) << c.line;
    if (name) {
      EXPECT_EQ(value, c.value) << c.line;
    }
  }
}

TEST(FindOption, KeywordWithoutTheStar) {
  // PageSize appears twice; the first entry, A4, wins.
  Options options{{"PageSize", "A4"}, {"Duplex", "None"}, {"PageSize", "Legal"}};
  ASSERT_NE(findOption(&options.head, "*PageSize"), nullptr);
  EXPECT_EQ(findOption(&options.head, "*PageSize")->choice, "A4");
  // Any first character is dropped, so "x" works in place of the star.
  EXPECT_EQ(findOption(&options.head, "xDuplex")->choice, "None");
  // A keyword must match whole: "*Page" does not find PageSize.
  EXPECT_EQ(findOption(&options.head, "*Page"), nullptr);
  EXPECT_EQ(findOption(&options.head, ""), nullptr);
  EXPECT_EQ(findOption(nullptr, "*PageSize"), nullptr);
}

TEST(GetPpdDefaults, CollectsEachOptionsDefaultChoiceInFileOrder) {
  TempDir dir;
  const std::string ppd = dir / "q.ppd";
  // Ghost's default Missing is none of its choices, so it adds no entry; Duplex inside the Extra
  // group is still collected.
  writeFile(ppd,
            "*PPD-Adobe: \"4.3\"\n"
            "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
            "*PageSize Letter: \"\"\n*PageSize A4: \"\"\n*CloseUI: *PageSize\n"
            "*OpenUI *Ghost: PickOne\n*DefaultGhost: Missing\n*Ghost On: \"\"\n*CloseUI: *Ghost\n"
            "*OpenGroup: Extra\n"
            "*OpenUI *Duplex: PickOne\n*DefaultDuplex: DuplexTumble\n*Duplex None: \"\"\n"
            "*Duplex DuplexTumble: \"\"\n*CloseUI: *Duplex\n"
            "*CloseGroup: Extra\n");
  Options options{};
  int count = -1;
  EXPECT_EQ(getPpdDefaults(ppd, &options.head, count), 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(options.entries(), (std::vector<std::string>{"1:PageSize=A4", "2:Duplex=DuplexTumble"}));

  // A file the library cannot open is told apart from one without options.
  count = 7;
  EXPECT_EQ(getPpdDefaults(dir / "missing.ppd", &options.head, count), -1);
  EXPECT_EQ(count, 7);
  // A file with a comment line over 300 characters also gives -1.
  writeFile(dir / "long.ppd", "*PPD-Adobe: \"4.3\"\n*% " + std::string(300, 'x') + "\n");
  EXPECT_EQ(getPpdDefaults(dir / "long.ppd", &options.head, count), -1);
}

TEST(DropUnofferedDefaults, KeepsOnlyChoicesTheNewPpdOffers) {
  TempDir dir;
  const std::string ppd = dir / "new.ppd";
  writeFile(ppd,
            "*PPD-Adobe: \"4.3\"\n"
            "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Auto\n"
            "*InputSlot Auto: \"\"\n*InputSlot Tray2: \"\"\n*CloseUI: *InputSlot\n"
            "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
            "*PageSize Letter: \"\"\n*PageSize A4: \"\"\n*CloseUI: *PageSize\n");
  // Envelope is not among the new InputSlot choices, A4 is among PageSize's, and Gone has no
  // option in the new file.
  Options options{{"InputSlot", "Envelope"}, {"PageSize", "A4"}, {"Gone", "X"}};
  CapturedLog log;
  PpdOptionsCache cache;
  EXPECT_TRUE(dropUnofferedDefaults(ppd, &options.head, cache));
  // Only InputSlot went; the others keep indexes 2 and 3.
  EXPECT_EQ(options.entries(), (std::vector<std::string>{"2:PageSize=A4", "3:Gone=X"}));
  EXPECT_EQ(log.text(), "Option InputSlot keeps the new PPD's default Auto: it offers no choice Envelope.\n");
  // A file that cannot be read as a PPD gives false.
  EXPECT_FALSE(dropUnofferedDefaults(dir / "missing.ppd", &options.head, cache));
}
