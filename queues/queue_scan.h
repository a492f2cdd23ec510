// The scan of the CUPS queues' PPD files for the maker's older PPD files,
// and the lookup of the package's new PPD file for a queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "queues/new_ppd_lookup.h"
#include "queues/printer_list.h"

// Fills list (which must be empty) with the queues whose PPD carries the
// version marker 1 and a model of the table; count gets their number.
// Returns 1 when count is above 0, else 0.
// The new PPD file of each queue is logged, looked up through newPpds.
int scanInstalledQueues(PList* list, int& count, NewPpdLookup& newPpds);

// The CUPS PPD directory below cupsBaseDir.
std::string cupsPpdDir();

// The queue a PPD file of the CUPS PPD directory belongs to: its file name
// cut at the first ".ppd". None when that is empty or no queue name.
std::optional<QueueName> queueNameOf(std::string_view fileName);

// A model line ("*ModelName:"): type is set from the line's end whenever the
// line is one; the model text (line end removed) and id only when a row of
// the model table occurs in it.
std::optional<std::string> parseModelName(std::string_view line, std::uint32_t& type, std::uint32_t& id);

// The digit after "*% Plova version:" and blanks, or -1.
int getPpdVersion(std::string_view line);

void logPrinterList(PList* list, int count);
void listNewPpds(const std::string& dir, PList* list, int count, NewPpdLookup& newPpds);
