/*
 * Tests the two rings and the reading of the PRINTERS block. Each ring test runs a table of steps
 * in order against one head, then compares what the ring holds, so each step builds on the state
 * the earlier ones left. ringNames and optKeywords check the links while they read. The
 * InfoPrinters fixture points the global state's installDir at a temporary directory, clears
 * state.printerList before and after each test, and restores installDir.
 */
#include "queues/printer_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/foundation/state.h"
#include "tests/unit_support.h"

using unit_test::TempDir;
using unit_test::writeFile;

namespace {

// Walks the ring forwards and backwards and checks that both walks agree and
// return to the head; gives the names in forward order.
std::vector<std::string> ringNames(PList* head) {
  std::vector<std::string> forward;
  PList* r = head;
  do {
    // Each forward link must be mirrored by the next record's prev link.
    EXPECT_EQ(r->next->prev, r);
    forward.push_back(r->queueName);
    r = r->next;
  } while (r != head && forward.size() < 100);
  EXPECT_EQ(r, head);
  std::vector<std::string> backward;
  r = head;
  do {
    // Trace for ring h, a, b: visiting h, b, a and inserting each at the front gives [a, b, h].
    backward.insert(backward.begin(), r->queueName);
    r = r->prev;
  } while (r != head && backward.size() < 100);
  // Moving the head's name from the back to the front turns [a, b, h] into [h, a, b], the order of
  // the forward walk.
  backward.insert(backward.begin(), backward.back());
  backward.pop_back();
  EXPECT_EQ(forward, backward);
  return forward;
}

// The keywords behind the dummy head in order, the backward links checked.
std::vector<std::string> optKeywords(OptList* head) {
  std::vector<std::string> keywords;
  // The walk starts behind the dummy head, so an empty ring gives no keywords.
  for (OptList* e = head->next; e != head && keywords.size() < 100; e = e->next) {
    EXPECT_EQ(e->next->prev, e);
    keywords.push_back(e->keyword);
  }
  // Checks that the tail links back to the head.
  EXPECT_EQ(head->prev->next, head);
  return keywords;
}

}  // namespace

// Each list operation and what the ring holds afterwards, read from the head
// forwards (ringNames checks the backward links on the way).
TEST(PrinterRing, EachOperationAndWhatTheRingHolds) {
  // The head lives on the stack, while the records added below come from the heap and belong to
  // the ring.
  PList head;
  initPList(&head);
  const auto add = [&](const char* name) {
    auto* record = new PList{};
    record->queueName = *QueueName::from(name);
    addPList(&head, record);
  };
  struct Step {
    const char* what;
    std::function<void()> operation;
    std::vector<std::string> ring;
  };
  // Every expected ring begins with the head's own name, because the head holds the first queue; a
  // head whose name was never set reads as "".
  const Step steps[] = {
      {"a new list is its head alone", [] {}, {""}},
      {"the head holds the first queue", [&] { head.queueName = *QueueName::from("q0"); }, {"q0"}},
      {"records append at the tail", [&] { add("q1"), add("q2"), add("q3"); }, {"q0", "q1", "q2", "q3"}},
      {"freePList frees the records, the head keeps its fields",
       [&] {
         // The model is set just before freePList, so a later step can show that the head's own
         // fields survive it.
         head.model = "kept";
         EXPECT_EQ(freePList(&head), 0);
       },
       {"q0"}},
      {"the emptied list takes records again", [&] { add("q4"); }, {"q0", "q4"}},
      {"clearPList empties the head as well",
       [&] {
         // modelId and pdlType are set so that the checks after the loop can show clearPList
         // zeroing them.
         head.modelId = 7;
         head.pdlType = kPdlPcl;
         clearPList(&head);
       },
       {""}},
  };
  for (const Step& step : steps) {
    step.operation();
    EXPECT_EQ(ringNames(&head), step.ring) << step.what;
  }
  EXPECT_EQ(head.model, "");
  EXPECT_EQ(head.modelId, 0u);
  EXPECT_EQ(head.pdlType, kPdlUnknown);
}

TEST(OptionRing, EachOperationAndWhatTheRingHolds) {
  OptList head;
  initOptList(&head);
  const auto add = [&](const char* keyword) {
    auto* entry = new OptList{};
    entry->keyword = keyword;
    addOptList(&head, entry);
  };
  struct Step {
    const char* what;
    std::function<void()> operation;
    std::vector<std::string> keywords;
  };
  const Step steps[] = {
      {"the dummy head holds no option", [] {}, {}},
      {"entries append behind it", [&] { add("K1"), add("K2"), add("K3"); }, {"K1", "K2", "K3"}},
      {"freeOptList empties it", [&] { EXPECT_EQ(freeOptList(&head), 0); }, {}},
      {"the emptied ring takes entries again", [&] { add("K4"); }, {"K4"}},
      {"an entry leaves the ring by itself", [&] { add("K5"), removeOptList(head.next); }, {"K5"}},
  };
  for (const Step& step : steps) {
    step.operation();
    EXPECT_EQ(optKeywords(&head), step.keywords) << step.what;
  }
  // Frees K5, the last entry, so the test returns every entry it allocated.
  freeOptList(&head);
}

TEST(PrinterRingDeathTest, NullListEndsTheProgram) {
  // EXPECT_EXIT runs the call in a child process. The parentheses are escaped because the message
  // is a regular expression.
  EXPECT_EXIT(addPList(nullptr, nullptr), ::testing::ExitedWithCode(1), "addPList\\(NULL,...\\) Error!");
  EXPECT_EXIT(addOptList(nullptr, nullptr), ::testing::ExitedWithCode(1), "addOptList\\(NULL,...\\) Error!");
}

class InfoPrinters : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = state.installDir;
    state.installDir = dir_.path();
    // -1 is a value no read sets, so a test can tell whether infoPrinterCount was written (see the
    // last check of NoFileOrNoBlockLeavesTheListAlone).
    state.infoPrinterCount = -1;
    clearPList(&state.printerList);
  }
  void TearDown() override {
    clearPList(&state.printerList);
    state.installDir = saved_;
  }
  TempDir dir_;
  std::string saved_;
};

TEST_F(InfoPrinters, ReadsTheNamesOfThePrintersBlock) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> names;
  } cases[] = {
      {"placeholder only", "#\n%%WOXBLOCK_PRINTERS_BEGIN\nDefault\n%%WOXBLOCK_PRINTERS_END\n", {"Default"}},
      {"empty block", "%%WOXBLOCK_PRINTERS_BEGIN\n%%WOXBLOCK_PRINTERS_END\n%%WOXEND\n", {}},
      {"blanks trimmed, CR kept, empty line kept",
       "%%WOXBLOCK_PRINTERS_BEGIN   \nq1  \nq2\r\n\nq3\n%%WOXBLOCK_PRINTERS_END\nq4\n",
       {"q1", "q2\r", "", "q3"}},
      {"block open at end of file", "%%WOXBLOCK_PRINTERS_BEGIN\nq1\nq2", {"q1", "q2"}},
      // A name longer than one read is refused where it is read (its record
      // names no queue); its tail never becomes a queue name of its own.
      {"over-long name", "%%WOXBLOCK_PRINTERS_BEGIN\n" + std::string(255, 'x') + "zero\nq1\n", {"", "q1"}},
  };
  for (const auto& c : cases) {
    writeFile(dir_ / "plovaInfo4.0", c.file);
    clearPList(&state.printerList);
    // Version 2 reads plovaInfo4.0; version 1 would read plovaInfo2.0.
    EXPECT_EQ(readInfoPrinters(2, &state.printerList, state.infoPrinterCount), 1) << c.what;
    EXPECT_EQ(state.infoPrinterCount, static_cast<int>(c.names.size())) << c.what;
    // An empty block leaves the head linked to itself, so there are no names to walk.
    if (c.names.empty()) {
      EXPECT_EQ(state.printerList.next, &state.printerList) << c.what;
      continue;
    }
    EXPECT_EQ(ringNames(&state.printerList), c.names) << c.what;
    int i = 0;
    PList* r = &state.printerList;
    // Indexes count from 0 at the head, in ring order, and the read sets no PDL type.
    do {
      EXPECT_EQ(r->index, i++) << c.what;
      EXPECT_EQ(r->pdlType, kPdlUnknown) << c.what;
      r = r->next;
    } while (r != &state.printerList);
  }
}

TEST_F(InfoPrinters, VersionOneReadsTheOldFile) {
  writeFile(dir_ / "plovaInfo2.0", "%%WOXBLOCK_PRINTERS_BEGIN\nold\n%%WOXBLOCK_PRINTERS_END\n");
  writeFile(dir_ / "plovaInfo4.0", "%%WOXBLOCK_PRINTERS_BEGIN\nnew\n%%WOXBLOCK_PRINTERS_END\n");
  // The first read, of version 1, takes the old file; the second, of version 2, names the head
  // "new" and sets the count to 1.
  EXPECT_EQ(readInfoPrinters(1, &state.printerList, state.infoPrinterCount), 1);
  EXPECT_EQ(state.printerList.queueName, "old");
  EXPECT_EQ(readInfoPrinters(2, &state.printerList, state.infoPrinterCount), 1);
  EXPECT_EQ(state.printerList.queueName, "new");
  EXPECT_EQ(state.infoPrinterCount, 1);
}

TEST_F(InfoPrinters, NoFileOrNoBlockLeavesTheListAlone) {
  state.printerList.queueName = *QueueName::from("earlier");
  EXPECT_EQ(readInfoPrinters(2, &state.printerList, state.infoPrinterCount), 0);
  writeFile(dir_ / "plovaInfo4.0", "%%WOXBLOCK_GENERAL_BEGIN\nUSRDIR /opt/kwo\n%%WOXBLOCK_GENERAL_END\n");
  EXPECT_EQ(readInfoPrinters(2, &state.printerList, state.infoPrinterCount), 0);
  // A file of another user is not believed.
  writeFile(dir_ / "plovaInfo4.0", "%%WOXBLOCK_PRINTERS_BEGIN\nq1\n%%WOXBLOCK_PRINTERS_END\n");
  // chown to another user needs privilege. The ASSERT stops the test if it fails, rather than
  // letting it pass for the wrong reason.
  ASSERT_EQ(::chown((dir_ / "plovaInfo4.0").c_str(), 1000, 1000), 0);
  EXPECT_EQ(readInfoPrinters(2, &state.printerList, state.infoPrinterCount), 0);
  // None of the three refused reads touched the head's name or the count.
  EXPECT_EQ(state.printerList.queueName, "earlier");
  EXPECT_EQ(state.infoPrinterCount, -1);
}
