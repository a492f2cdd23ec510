#include "queues/new_ppd_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "discovery/shell.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/format.h"
#include "driver/foundation/log.h"
#include "tests/unit_support.h"

using unit_test::CapturedLog;
using unit_test::CapturedStderr;
using unit_test::TempDir;
using unit_test::writeFile;

namespace {

// The walk the lookup answers for: every lookup lists the directory and
// opens its files one after the other until one matches.
int walkPpdDir(const std::string& dir, const PList& printer, std::string& out) {
  logMsg(Msg::GettingPpdFromDir, dir);
  const auto entries = listEntries(dir);
  if (!entries) return 0;
  for (const std::string& name : *entries) {
    const std::string path = dir + "/" + name;
    const PpdModel found = getPpdModel(path);
    if (!found.opened) {
      std::fputs(format(text(Msg::UnableToOpen), path).c_str(), stderr);
      continue;
    }
    if (found.model && found.model->compare(0, printer.model.size(), printer.model) == 0 &&
        found.id == printer.modelId && found.type == printer.pdlType) {
      out = path;
      return 1;
    }
  }
  return 0;
}

PList printer(const std::string& model, std::uint32_t id, std::uint32_t type) {
  PList p;
  p.model = "\"" + model + "\"";
  p.modelId = id;
  p.pdlType = type;
  return p;
}

struct Lookup {
  std::string dir;
  PList printer;
};

// What a run of lookups shows: each result, the log and standard error.
struct Seen {
  std::vector<std::string> results;
  std::string log;
  std::string errors;
  bool operator==(const Seen&) const = default;
};

template <typename Find>
Seen run(const std::vector<Lookup>& lookups, Find find) {
  CapturedLog log;
  CapturedStderr errors;
  Seen seen;
  for (const Lookup& l : lookups) {
    std::string out = "(untouched)";
    const int found = find(l.dir, l.printer, out);
    seen.results.push_back(std::to_string(found) + " " + out);
  }
  seen.log = log.text();
  seen.errors = errors.text();
  return seen;
}

}  // namespace

// Several files match each model, one cannot be opened, some are compressed
// (one only by its name): lookups answered from one reading give what a walk
// per lookup gives, complaint for complaint, also once the files are gone.
TEST(NewPpdLookup, AnswersAsTheWalkFromOneReading) {
  TempDir tmp;
  const std::string dir = tmp / "kwo";
  const std::string ps = "*ModelName: \"Velor Lumen 1580n PS\"\n";
  writeFile(dir + "/a-ps.ppd", "*PPD-Adobe: \"4.3\"\n" + ps);
  writeFile(dir + "/b-ps.ppd", "*ModelName: \"Other 1000 PS\"\n" + ps);  // an unknown model line first
  writeFile(dir + "/c-pcl.ppd", "*ModelName: \"Velor Lumen 1580n PCL\"\n");
  writeFile(dir + "/d-pcl.ppd", "*ModelName: \"Velor Lumen 1580n PCL\"\n");
  writeFile(dir + "/e-5630.ppd", "*ModelName: \"Velor Lumen 5630 PS\"\n");
  writeFile(dir + "/f-duo.ppd", "*ModelName: \"Velor Lumen 5630 Duo PS\"\n");
  writeFile(dir + "/g-fake.ppd.gz", "not compressed at all\n" + ps);
  writeFile(dir + "/h-none.ppd", "*NickName: \"Velor Lumen 1580n PS\"\n");
  for (const char* name : {"b-ps.ppd", "d-pcl.ppd", "e-5630.ppd"})
    ASSERT_EQ(runShell("gzip -n " + shellWord(dir + "/" + name)), 0);
  std::filesystem::create_symlink(tmp / "gone.ppd", dir + "/i-gone.ppd");  // unreadable, also for root
  writeFile(dir + "/j-locked.ppd", ps);
  ::chmod((dir + "/j-locked.ppd").c_str(), 0);  // unreadable unless root

  const std::vector<Lookup> lookups = {
      {dir, printer("Velor Lumen 1580n PS", 3, kPdlPostScript)},
      {dir, printer("Velor Lumen 1580n PCL", 3, kPdlPcl)},
      {dir, printer("Velor Lumen 6430 PXL", 15, kPdlPxl)},  // none: passes every file
      {dir, printer("Velor Lumen 5630 PS", 14, kPdlPostScript)},
      {dir, printer("Velor Lumen 5630", 14, kPdlPostScript)},  // the model's beginning is enough
      {dir, printer("Velor Lumen 1580n PS", 3, kPdlPxl)},
      {tmp / "missing", printer("Velor Lumen 1580n PS", 3, kPdlPostScript)},
      {dir, printer("Velor Lumen 1580n PS", 3, kPdlPostScript)},
  };
  const Seen walked = run(lookups, walkPpdDir);
  EXPECT_NE(walked.errors.find("Unable to open '" + dir + "/i-gone.ppd'!\n"), std::string::npos);
  EXPECT_NE(walked.results[0].find(dir + "/"), std::string::npos);
  EXPECT_EQ(walked.results[2], "0 (untouched)");

  NewPpdLookup lookup;
  const auto find = [&](const std::string& d, const PList& p, std::string& out) {
    return lookup.getPpdFromDir(d, p, out);
  };
  EXPECT_EQ(run(lookups, find), walked);
  // Every file was read by now: the answers come from that reading.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_EQ(run(lookups, find), walked);
}
