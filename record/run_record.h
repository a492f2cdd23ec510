// The run record: the account of a run as one JSON document, for programs
// (a configuration-management role reads it). Every run writes it anew; the
// previous run's record is kept beside it with ".1" appended.
#pragma once

#include <string>

#include "driver/foundation/account.h"

// The record's JSON text.
std::string runRecordText(const RunAccount& run);

// Writes the record to path through a fresh file renamed into place, after
// the previous record (when there is one) was copied to path + ".1" the same
// way. False when the record could not be written.
bool writeRunRecord(const RunAccount& run, const std::string& path);
