// The short account shown at the end of a run on a terminal: what was
// installed, which queues were moved (or restored, or deleted) and which
// were left alone and why, the failures the log records, and where the log,
// the backups and the record are.
#pragma once

#include <string>

#include "driver/foundation/account.h"

struct SummaryPlaces {
  std::string log;
  std::string record;
  bool recordWritten = true;
};

// The summary's lines, each ending with a newline.
std::string summaryText(const RunAccount& run, const SummaryPlaces& places);
