// Answers typed at the console questions: read as one answer, classified.
#include <cstddef>
#include <cstdint>

#include "driver/foundation/questions.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  File in = fuzz::asFile(data, size);
  const std::string answer = readAnswer(in.get());
  fuzz::require(answer.size() <= kLinePartMax, "an answer is one read of at most 255 characters");
  fuzz::require(fuzz::text(data, size).substr(0, answer.size()) == answer,
                "an answer is the start of what was typed");

  const int yesNo = classifyYesNo(answer);
  fuzz::require(yesNo >= kAnswerUnknown && yesNo <= kAnswerYes, "yes/no gives 1, 0 or -1");
  const int yesNoAll = classifyYesNoAll(answer);
  fuzz::require(yesNoAll >= kAnswerUnknown && yesNoAll <= kAnswerBreak, "yes/no/all gives 3 to -1");
  // Both questions know the same yes and no words.
  if (yesNoAll == kAnswerYes || yesNoAll == kAnswerNo) fuzz::require(yesNo == yesNoAll, "yes and no agree");
  return 0;
}
