// The lookup of a queue's new PPD file among the package's PPD files.
//
// Large print servers look up thousands of queues in directories of hundreds
// of PPD files, many of them compressed. So each directory is read once per
// run, file by file as far as a lookup needs it: each file is opened and
// read to its first known model line once, and every later lookup is
// answered from what was read. The answer is the walk's own: the first file
// in the directory's listing order that matches, the log line of each lookup,
// and on standard error one complaint for each unreadable file the walk
// passes on its way, in the walk's order.
//
// What was read stays valid for the run: the directories searched are the
// package's PPD directory and /opt/kwo/ppd, which the copy loop fills before
// the first lookup and no later step of the run writes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "queues/printer_list.h"

// What a PPD file (plain or gzip-compressed) tells the lookup: whether it
// opened, and the text, type and id of its first model line whose model the
// table knows (no model when it has none).
struct PpdModel {
  bool opened = false;
  std::optional<std::string> model;
  std::uint32_t type = kPdlUnknown;
  std::uint32_t id = 0;
};
PpdModel getPpdModel(const std::string& path);

class NewPpdLookup {
 public:
  // The first file of dir (in system order) of the printer's model, id and
  // type: 1 and its path in out, else 0.
  int getPpdFromDir(const std::string& dir, const PList& printer, std::string& out);

  // getPpdFromDir in searchDir, then in /opt/kwo/ppd.
  int findNewPpd(const std::string& searchDir, const PList& printer, std::string& out);

 private:
  struct Candidate {
    std::string path;
    PpdModel found;
  };
  // One directory: its listing, and its files read so far, in listing order.
  struct Directory {
    std::optional<std::vector<std::string>> names;
    std::vector<Candidate> read;
  };

  // The file at position i of directory's listing (i at most the number
  // read so far), read when no lookup came this far before.
  const Candidate& candidate(const std::string& dir, Directory& directory, std::size_t i);

  std::map<std::string, Directory> directories_;
};
