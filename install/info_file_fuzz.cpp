// An information file, read by both of its readers: the USRDIR scan that
// finds the installation and the PRINTERS block that names its queues.
#include <cstddef>
#include <cstdint>

#include "install/info_file.h"
#include "queues/printer_list.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void checkUsrdir(const std::uint8_t* data, std::size_t size) {
  File file = fuzz::asFile(data, size);
  std::string directory = "unset";
  const UsrdirScan scan = scanForUsrdir(file.get(), directory);
  if (scan != UsrdirScan::Hit) {
    fuzz::require(directory == "unset", "only a hit sets the directory");
    return;
  }
  fuzz::require(directory.size() < kLinePartMax, "the directory comes from one part");
  fuzz::require(directory.find_first_of(" \n") == std::string::npos, "the directory is one word");
  fuzz::require(directory.find('\0') == std::string::npos, "the directory holds no NUL, where its paths would end");
  fuzz::require(fuzz::text(data, size).find(directory) != std::string_view::npos,
                "the directory stands in the file");
}

void checkPrinters(const std::uint8_t* data, std::size_t size) {
  File file = fuzz::asFile(data, size);
  PList list{};
  initPList(&list);
  int count = -1;
  if (readPrintersBlock(file.get(), &list, count) == 0) {
    fuzz::require(count == -1, "no block, no count");
  } else {
    const PList* record = &list;
    for (int i = 0; i < count; ++i, record = record->next) {
      const std::string& name = record->queueName;
      fuzz::require(record->index == i, "the records are in block order");
      fuzz::require(name.size() <= kQueueNameMax && name.find_first_of(std::string_view("/\0", 2)) == std::string::npos &&
                        name != "." && name != "..",
                    "every name names one directory entry");
    }
    fuzz::require(count == 0 || record == &list, "the ring holds the block's names");
  }
  freePList(&list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::silenceLog();
  checkUsrdir(data, size);
  checkPrinters(data, size);
  return 0;
}
