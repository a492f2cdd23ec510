/*
 * Tests for the checksum functions: digests of fixed text, file checksums with and without a line
 * filter, a missing file, and the refusal to read links, a link to a device, and a FIFO.
 */
#include "discovery/checksum.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/unit_support.h"

using unit_test::TempDir;
using unit_test::writeFile;

namespace {

// Marks the line that differs between files a and b below, so their checksums agree only when this
// filter is passed.
bool isDateLine(std::string_view line) { return line.starts_with("# dated: "); }

TEST(Checksum, IsTheSha256OfTheContent) {
  EXPECT_EQ(checksumOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(checksumOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Checksum, OfAFileLeavesOutTheIgnoredLinesOnly) {
  TempDir dir;
  writeFile(dir / "a", "#!/bin/sh\n# dated: Mon Dec 12\nrm x\n");
  writeFile(dir / "b", "#!/bin/sh\n# dated: Tue Dec 13\nrm x\n");
  writeFile(dir / "c", "#!/bin/sh\n# dated: Tue Dec 13\nrm y\n");
  // Without a filter, the date line alone makes a and b differ; with it they agree, while c still
  // differs from b through its last line.
  EXPECT_NE(fileChecksum(dir / "a"), fileChecksum(dir / "b"));
  EXPECT_EQ(fileChecksum(dir / "a", isDateLine), fileChecksum(dir / "b", isDateLine));
  EXPECT_NE(fileChecksum(dir / "b", isDateLine), fileChecksum(dir / "c", isDateLine));
  // With no filter, the file checksum equals the checksum of the file's whole text.
  EXPECT_EQ(fileChecksum(dir / "a"), checksumOf("#!/bin/sh\n# dated: Mon Dec 12\nrm x\n"));
  // A missing file gives no checksum at all rather than an empty one.
  EXPECT_FALSE(fileChecksum(dir / "missing"));
}

// A symlink to a real file also yields none here, so the check concerns the kind of file and not
// what the link points to.
TEST(Checksum, IsTakenOfRegularFilesOnlyNeverThroughALinkOrAPipe) {
  // A link to an endless device or a FIFO planted where setup installs a
  // file must neither be read nor block the run.
  TempDir dir;
  writeFile(dir / "real", "x\n");
  ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_TRUE(fileChecksum(dir / "real"));
  for (const char* name : {"link", "zero", "fifo"}) EXPECT_FALSE(fileChecksum(dir / name)) << name;
}

}  // namespace
