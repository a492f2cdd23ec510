// In the checked build, a sanitizer report of a program run inside a
// throwaway root fails the test, whoever ran the program and whatever the
// scenario did after it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/throwaway_root.h"

#ifdef SETUP_SANITIZE
TEST(SanitizerReports, FailTheTestFromInsideTheRoot) {
  EXPECT_NONFATAL_FAILURE(runInRoot("/run/fixtures/sanitizer_probe heap; echo went on"),
                          "heap-buffer-overflow");
  EXPECT_NONFATAL_FAILURE(
      runInRoot("setpriv --reuid=65534 --regid=65534 --clear-groups /run/fixtures/sanitizer_probe ub; true"),
      "signed integer overflow");
  EXPECT_NONFATAL_FAILURE(runInRoot("(cd /tmp && /run/fixtures/sanitizer_probe leak)"), "detected memory leaks");
  EXPECT_EQ(runInRoot("/run/fixtures/sanitizer_probe none").status, 0);
}
#endif
