#include "queues/queue_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A name is refused when it could reach outside one directory entry below
// the install directory (root/inst/.. is root itself), when a NUL would cut
// its paths short (root/inst/<NUL> is root/inst itself) or when it is
// longer than CUPS allows.
TEST(QueueName, NamesThatLeaveOneDirectoryEntryAreRefused) {
  for (const std::string& name :
       std::vector<std::string>{"..", ".", "../outside", "sub/..", std::string(80, 'q'), std::string(1, '\0')})
    EXPECT_FALSE(QueueName::from(name)) << name;
  for (const std::string& name :
       std::vector<std::string>{"q1", "lp0", "-x", "my queue", "..q", "it's", std::string(79, 'q')}) {
    const auto taken = QueueName::from(name);
    ASSERT_TRUE(taken) << name;
    EXPECT_EQ(taken->str(), name);
  }
  // The empty text names no queue; it is no refusal (a printers-block line may be empty).
  ASSERT_TRUE(QueueName::from(""));
  EXPECT_TRUE(QueueName::from("")->empty());
}
