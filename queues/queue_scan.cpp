/*
 * Finds the CUPS queues whose PPD files still carry version marker 1. Each file in the CUPS PPD
 * directory is read for at most 30 parts by readQueuePpd, which keeps the first known model line
 * (through parseModelName) and the first positive version digit (through getPpdVersion). A file is
 * taken only with version exactly 1, a known page-description type and a file name that gives a
 * QueueName. It then fills the caller's list head or a new PList appended to it. The finished list
 * is logged, and each record's new PPD is looked up in the package PPD directory.
 */
#include "queues/queue_scan.h"

#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "driver/foundation/text_file.h"
#include "driver/foundation/file_system.h"
#include "queues/model_table.h"

namespace {

// Counted in readPart calls, so a line longer than one part uses more than one of the 30.
constexpr int kScanWindowLines = 30;
constexpr std::string_view kModelKey = "*ModelName:";
constexpr std::string_view kVersionKey = "*% Plova version:";

// The type from the 8 characters that end one before the line's last one.
std::uint32_t typeOfModelLine(std::string_view line) {
  if (line.empty()) return kPdlUnknown;
  const std::size_t end = line.size() - 1;
  // Example: for a line ending 1580n PS" and a newline, end is the newline's index and the window
  // is 580n PS", which holds " PS". A line of at most 9 characters is searched from its start.
  const std::size_t start = end > 8 ? end - 8 : 0;
  const std::string_view window = line.substr(start, end - start);
  if (window.find(" PCL") != std::string_view::npos) return kPdlPcl;
  if (window.find(" PXL") != std::string_view::npos) return kPdlPxl;
  if (window.find(" PS") != std::string_view::npos) return kPdlPostScript;
  return kPdlUnknown;
}

// What readQueuePpd found in one file: version -1 and type unknown stand until a line sets them.
struct QueuePpd {
  std::string model;
  std::uint32_t type = kPdlUnknown;
  std::uint32_t id = 0;
  int version = -1;
};

// Looks for the model line and the version marker in the first 30 lines.
QueuePpd readQueuePpd(std::FILE* file) {
  QueuePpd found;
  bool haveModel = false;
  std::string line;
  for (int n = 0; n < kScanWindowLines && readPart(file, line); ++n) {
    if (!haveModel) {
      std::uint32_t type = kPdlUnknown, id = 0;
      if (auto model = parseModelName(line, type, id)) {
        haveModel = true;
        found.model = *model;
        found.type = type;
        found.id = id;
        // A version seen before the model line is final, so the model line ends the search;
        // otherwise the model line itself may carry the marker.
        if (found.version > 0) break;
        const int v = getPpdVersion(line);
        if (v > 0) found.version = v;
        if (found.version > 0) break;
        continue;
      }
      // Before the model line, only a positive version is stored, so a marker 0 followed by a
      // later marker 1 gives 1.
      if (found.version <= 0) {
        const int v = getPpdVersion(line);
        if (v > 0) found.version = v;
      }
      continue;
    }
    // After the model line, the first positive version ends the search.
    const int v = getPpdVersion(line);
    if (v > 0) {
      found.version = v;
      break;
    }
  }
  if (!haveModel) found.type = kPdlUnknown;
  return found;
}

// Indexed by the pdlType value, so its order follows the type numbering; logPrinterList logs any
// value past its end as unknown.
const Msg kPdlLines[] = {Msg::PdlUnknown, Msg::PdlPostScript, Msg::PdlPcl, Msg::PdlPxl,
                         Msg::PdlCpca,    Msg::PdlRaw,        Msg::PdlSpecial};

}  // namespace

std::string cupsPpdDir() {
  const std::string& base = state.cupsBaseDir;
  // Example: base /tmp/x gives /tmp/x/etc/cups/ppd, while an empty base or / gives /etc/cups/ppd
  // with no doubled slash.
  return base.empty() || base == "/" ? "/etc/cups/ppd" : base + "/etc/cups/ppd";
}

std::optional<QueueName> queueNameOf(std::string_view fileName) {
  // With no .ppd in the name, npos keeps the whole name; q1.ppd.O gives q1, and ...ppd gives ..,
  // which from refuses.
  auto name = QueueName::from(fileName.substr(0, fileName.find(".ppd")));
  // The empty name from accepts (as for .ppd) is no queue here.
  if (name && name->empty()) return std::nullopt;
  return name;
}

std::optional<std::string> parseModelName(std::string_view line, std::uint32_t& type, std::uint32_t& id) {
  const std::size_t key = line.find(kModelKey);
  if (key == std::string_view::npos) return std::nullopt;
  // Set before the table lookup, so a line naming an unknown model still changes type while
  // returning none.
  type = typeOfModelLine(line);
  std::size_t start = key + kModelKey.size();
  while (start < line.size() && line[start] == ' ') ++start;
  std::string model(line.substr(start));
  trimLineEnd(model);
  const ModelRow* row = findModel(model);
  // With no row, id keeps the caller's value.
  if (row == nullptr) return std::nullopt;
  id = row->id;
  return model;
}

int getPpdVersion(std::string_view line) {
  const std::size_t key = line.find(kVersionKey);
  if (key == std::string_view::npos) return -1;
  std::size_t at = key + kVersionKey.size();
  while (at < line.size() && line[at] == ' ') ++at;
  // Only one digit is read: 15 and 1.5 both give 1.
  if (at < line.size() && line[at] >= '0' && line[at] <= '9') return line[at] - '0';
  return -1;
}

void logPrinterList(PList* list, int count) {
  logMsg(Msg::PrintersInstalled, count);
  PList* record = list;
  // Walks count records by next from the head, so the list must hold at least count records.
  for (int i = 0; i < count; ++i, record = record->next) {
    if (record->queueName.empty())
      logMsg(Msg::PrinterUnknown);
    else
      logMsg(Msg::PrinterLine, record->queueName);
    logMsg(Msg::PrinterPpdFile, record->ppdPath);
    logMsg(Msg::PrinterModel, record->model);
    logMsg(Msg::PrinterVelorId, record->modelId);
    logMsg(record->pdlType < std::size(kPdlLines) ? kPdlLines[record->pdlType] : Msg::PdlUnknown);
  }
}

void listNewPpds(const std::string& dir, PList* list, int count, NewPpdLookup& newPpds) {
  logMsg(Msg::NewPpdsToInstall, count);
  PList* record = list;
  for (int i = 0; i < count; ++i, record = record->next) {
    std::string path;
    if (newPpds.findNewPpd(dir, *record, path))
      logMsg(Msg::NewPpdFound, path);
    else
      logMsg(Msg::NewPpdNotFound);
  }
}

// A missing or unlistable directory returns 0 before anything is logged.
int scanInstalledQueues(PList* list, int& count, NewPpdLookup& newPpds) {
  count = 0;
  const std::string dir = cupsPpdDir();
  const auto entries = listEntries(dir);
  if (!entries) return 0;
  for (const std::string& name : *entries) {
    const std::string path = dir + "/" + name;
    File file = openFile(path, "r");
    if (!file) continue;
    const QueuePpd found = readQueuePpd(file.get());
    // Closed before the checks, so at most one PPD file is open at a time.
    file.reset();
    // Only marker 1 exactly counts. A file with no known model line also arrives here with type
    // unknown.
    if (found.version != 1 || found.type == kPdlUnknown) continue;
    const auto queue = queueNameOf(name);
    if (!queue) {
      logMsg(Msg::ScanQueueNameRefused, path);
      continue;
    }
    // The first record is the caller's head itself; later ones are allocated and appended by
    // addPList.
    PList* record = count == 0 ? list : new PList{};
    record->model = found.model;
    record->ppdPath = path;
    record->queueName = *queue;
    record->modelId = found.id;
    record->pdlType = found.type;
    record->index = count;
    if (record != list) addPList(list, record);
    ++count;
  }
  logPrinterList(list, count);
  // New PPDs are looked up in state.packagePpdDir, not in the CUPS directory.
  listNewPpds(state.packagePpdDir, list, count, newPpds);
  return count > 0 ? 1 : 0;
}
