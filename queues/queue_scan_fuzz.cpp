// The lines of a queue's PPD file that the scan reads (the model line and the
// version marker), and the queue name a PPD file name gives.
#include <cstddef>
#include <cstdint>

#include "queues/model_table.h"
#include "queues/queue_scan.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void checkModelLine(const std::string& line) {
  // 99 lies above every type the check below allows, so it shows whether parseModelName wrote type
  // at all.
  std::uint32_t type = 99, id = 0;
  const auto model = parseModelName(line, type, id);
  const bool isModelLine = line.find("*ModelName:") != std::string::npos;
  fuzz::require(isModelLine || (!model && type == 99), "only a model line sets anything");
  if (isModelLine) fuzz::require(type <= kPdlPxl, "the type is unknown, PostScript, PCL or PXL");
  if (!model) return;
  const ModelRow* row = findModel(*model);
  fuzz::require(row != nullptr && row->id == id, "the model's id is its row's");
  // The model is cut from the line, so it must occur in it.
  fuzz::require(line.find(*model) != std::string::npos, "the model stands in the line");
  // The check expects no carriage return, newline or space at the model's end.
  fuzz::require(model->empty() || std::string_view("\r\n ").find(model->back()) == std::string_view::npos,
                "the model has no line end");
}

void checkVersionMarker(const std::string& line) {
  const int version = getPpdVersion(line);
  // getPpdVersion returns one digit or -1, so the range is -1 to 9.
  fuzz::require(version >= -1 && version <= 9, "the marker is one digit or none");
  if (version >= 0) fuzz::require(line.find("*% Plova version:") != std::string::npos, "only the marker counts");
}

void checkFileName(std::string_view fileName) {
  const auto queue = queueNameOf(fileName);
  if (!queue) return;
  const std::string& name = *queue;
  fuzz::require(!name.empty() && name.size() <= kQueueNameMax, "a queue name is 1 to 79 characters");
  fuzz::require(name.find_first_of(std::string_view("/\0", 2)) == std::string::npos && name != "." && name != "..",
                "one directory entry");
  // queueNameOf keeps a prefix of the file name, never an altered one.
  fuzz::require(fileName.substr(0, name.size()) == name, "the name starts the file name");
}

}  // namespace

// The same input is read as PPD lines through readPart and, whole, as a file name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  File ppd = fuzz::asFile(data, size);
  for (std::string line; readPart(ppd.get(), line);) {
    checkModelLine(line);
    checkVersionMarker(line);
  }
  checkFileName(fuzz::text(data, size));
  return 0;
}
