// The package as it ships: the tarball that scripts/package builds
// (build/Plova-4.0-0.tar.gz; scripts/test builds it before the tests run).
// Its entries, modes and owners as tar lists them, its stripped programs, a
// manifest that installs everything it holds; then the tarball unpacked the
// way an administrator does in a throwaway root with a real cupsd and the
// maker's older queues, installed, the queues moved, and removed again.
#include <fnmatch.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/throwaway_root.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

const fs::path kTarball = fs::path(BUILD_ROOT) / "Plova-4.0-0.tar.gz";
const fs::path kPackageSource = fs::path(SOURCE_ROOT) / "package";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string commandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  if (!pipe) return output;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe.get())) > 0;) output.append(block, n);
  return output;
}

// The names of the files in a directory, each behind prefix.
std::set<std::string> namesIn(const fs::path& dir, const std::string& prefix) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(prefix + entry.path().filename().string());
  return names;
}

// What the package must hold: its fixed files, every program and manual
// page of package/ (the preview and any later program included), and the
// PPD files that the build generates.
std::set<std::string> expectedEntries() {
  std::set<std::string> expected = {
      "README", "bin/", "bin/setup", "bin/rollback", "bin/woxnc", "bin/woxgsfilter", "etc/", "etc/PLOVAINST.CONF",
      "etc/plova.pp", "man/", "man/man8/", "man/man8/setup.8", "ppd/",
  };
  for (const auto& part : {namesIn(kPackageSource / "bin", "bin/"),
                           namesIn(kPackageSource / "man" / "man8", "man/man8/"),
                           namesIn(fs::path(BUILD_ROOT) / "kwo" / "ppd", "ppd/")})
    expected.insert(part.begin(), part.end());
  return expected;
}

struct Entry {
  std::string permissions;  // as tar lists them, such as "-rw-r--r--"
  std::string owner;        // "uid/gid"
};

// The tarball's entries by name, from "tar tv".
std::map<std::string, Entry> listing() {
  std::map<std::string, Entry> entries;
  const std::string text = commandOutput("tar --numeric-owner -tvzf '" + kTarball.string() + "'");
  for (const std::string& line : lines(text)) {
    std::istringstream fields(line);
    Entry entry;
    std::string size, date, time, name;
    fields >> entry.permissions >> entry.owner >> size >> date >> time >> name;
    entries[name] = entry;
  }
  return entries;
}

// The manifest's sources, in order, without the line that only makes a
// directory (a source of one character is never copied).
std::vector<std::string> manifestSources(const std::string& manifest) {
  std::vector<std::string> sources;
  for (const std::string& line : lines(manifest)) {
    if (line.find("@@NULL") != std::string::npos) break;
    if (line.empty() || line[0] == '#') continue;
    const std::string source = line.substr(0, line.find_first_of(" \t"));
    if (source.size() > 1) sources.push_back(source);
  }
  return sources;
}

bool matches(const std::string& pattern, const std::string& name) {
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_PATHNAME) == 0;
}

}  // namespace

TEST(Package, TarballHoldsThePackageOwnedByRootAndWritableByRootAlone) {
  ASSERT_TRUE(fs::exists(kTarball)) << kTarball << " is missing: scripts/package builds it";
  const std::map<std::string, Entry> entries = listing();

  std::set<std::string> names;
  for (const auto& [name, entry] : entries) names.insert(name);
  const std::set<std::string> expected = expectedEntries();
  std::vector<std::string> missing, unexpected;
  for (const std::string& name : expected)
    if (!names.count(name)) missing.push_back(name);
  for (const std::string& name : names)
    if (!expected.count(name)) unexpected.push_back(name);
  EXPECT_THAT(missing, IsEmpty());
  // No "./" either: unpacking leaves the mode of /opt/kwo alone.
  EXPECT_THAT(unexpected, IsEmpty());

  for (const auto& [name, entry] : entries) {
    EXPECT_EQ(entry.owner, "0/0") << name;
    const char* mode = name.back() == '/'              ? "drwxr-xr-x"
                       : name.rfind("bin/", 0) == 0 ? "-rwxr-xr-x"
                                                    : "-rw-r--r--";
    EXPECT_EQ(entry.permissions, mode) << name;
  }

  // The compiled programs are stripped; the manifest installs every file.
  const fs::path unpacked = fs::path(BUILD_ROOT) / "e2e" / "Package.Tarball";
  fs::remove_all(unpacked);
  fs::create_directories(unpacked);
  ASSERT_EQ(std::system(("tar xzf '" + kTarball.string() + "' -C '" + unpacked.string() + "'").c_str()), 0);
  for (const char* program : {"bin/setup", "bin/rollback", "bin/woxnc"}) {
    const std::string sections = commandOutput("readelf -S --wide '" + (unpacked / program).string() + "'");
    EXPECT_THAT(sections, HasSubstr(".text")) << program;
    EXPECT_THAT(sections, Not(HasSubstr(".symtab"))) << program;
    EXPECT_THAT(sections, Not(HasSubstr(".debug"))) << program;
  }
  const std::vector<std::string> sources = manifestSources(readFile(unpacked / "etc" / "PLOVAINST.CONF"));
  std::vector<std::string> notInstalled, matchingNothing;
  for (const std::string& name : names) {
    bool installed = name.back() == '/';
    for (const std::string& source : sources) installed = installed || matches(source, name);
    if (!installed) notInstalled.push_back(name);
  }
  for (const std::string& source : sources) {
    bool found = false;
    for (const std::string& name : names) found = found || matches(source, name);
    if (!found) matchingNothing.push_back(source);
  }
  EXPECT_THAT(notInstalled, IsEmpty());
  EXPECT_THAT(matchingNothing, IsEmpty());
}

TEST(Package, UnpackedTarballInstallsMovesTheQueuesAndIsRemoved) {
  ASSERT_TRUE(fs::exists(kTarball)) << kTarball << " is missing: scripts/package builds it";
  auto run = runInRoot(R"SH(
restarting_systemctl
start_cupsd || exit 1
lpadmin -p Q_OFFICE -E -v file:///dev/null -P $GEN1/Velor_Lumen_1580n-PS.ppd 2>/dev/null
lpadmin -p Q_OFFICE -o PageSize=A4 -o Duplex=DuplexNoTumble -o InputSlot=Tray2
lpadmin -p Q_DRAFT -E -v file:///dev/null -P $GEN1/Velor_Lumen_6430-PCL.ppd 2>/dev/null
lpadmin -p Q_DRAFT -o Resolution=300dpi

mkdir -p /opt/kwo && tar xzf /run/e2e/Plova-4.0-0.tar.gz -C /opt/kwo
(cd /opt/kwo/bin && WOXLPMODE=CUPS ./setup) >"$OUT/install.out" 2>"$OUT/install.err"
cp /var/log/Plova4.0_UpdateLog "$OUT/install.log"
for q in Q_OFFICE Q_DRAFT; do
  lpoptions -p $q -l >"$OUT/$q.options"
  echo "$q $(grep -h '^\*% Plova version:' /etc/cups/ppd/$q.ppd) $(grep -ch '^\*% Plova version: 1' /usr/share/$q.ppd.rpmsave)" >>"$OUT/versions"
done
readlink /usr/bin/woxgsfilter >"$OUT/filter"
echo "$(ls /opt/kwo/ppd | wc -l) $(ls /usr/share/ppd/kwo | wc -l)" >"$OUT/ppd-counts"

# The stripped rollback of the tarball puts the queues back.
/opt/kwo/bin/rollback >"$OUT/rollback.out" 2>"$OUT/rollback.err"
for q in Q_OFFICE Q_DRAFT; do
  echo "$q $(grep -h '^\*% Plova version:' /etc/cups/ppd/$q.ppd)" >>"$OUT/rolled-back"
done

echo yes | WOXLPMODE=CUPS /opt/kwo/bin/setup -d >/dev/null 2>"$OUT/deinstall.err"
find /opt/kwo /usr/bin/woxgsfilter 2>/dev/null | sort >"$OUT/left"
)SH",
                       {kTarball});
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string log = run.file("install.log");
  EXPECT_EQ(run.file("install.out") + run.file("install.err"), "");
  EXPECT_THAT(log, HasSubstr("New installation\n"));
  EXPECT_THAT(log, HasSubstr("//HTTP"));  // the stripped woxnc asked the CUPS server
  EXPECT_THAT(log, Not(HasSubstr("WRONG")));
  EXPECT_THAT(log, HasSubstr("Finishing Plova 4.0-0 installation : "));
  EXPECT_EQ(run.file("filter"), "/opt/kwo/bin/woxgsfilter\n");
  // Every PPD file of the package was copied into the package PPD directory.
  const std::string ppds = std::to_string(namesIn(fs::path(BUILD_ROOT) / "kwo" / "ppd", "").size());
  EXPECT_EQ(run.file("ppd-counts"), ppds + " " + ppds + "\n");

  // Both queues are on the new PPD files, with their defaults as CUPS
  // reports them; the old files are the backups; CUPS restarted twice.
  EXPECT_EQ(run.file("versions"),
            "Q_OFFICE *% Plova version: 2 1\n"
            "Q_DRAFT *% Plova version: 2 1\n");
  EXPECT_THAT(run.file("Q_OFFICE.options"), HasSubstr("PageSize/Media Size: Letter *A4 Legal A5\n"));
  EXPECT_THAT(run.file("Q_OFFICE.options"), HasSubstr("Duplex/Two-Sided Printing: None *DuplexNoTumble DuplexTumble\n"));
  EXPECT_THAT(run.file("Q_OFFICE.options"), HasSubstr("InputSlot/Paper Source: Auto Tray1 *Tray2 Manual\n"));
  EXPECT_THAT(run.file("Q_DRAFT.options"), HasSubstr("Resolution/Resolution: *300dpi 600dpi 1200dpi\n"));
  EXPECT_THAT(run.file("rollback.out"), HasSubstr("  Queues restored: Q_"));
  EXPECT_EQ(run.file("rollback.err"), "");
  EXPECT_EQ(run.file("rolled-back"), "Q_OFFICE *% Plova version: 1\nQ_DRAFT *% Plova version: 1\n");
  EXPECT_EQ(run.file("restarts"),
            "systemctl restart cups.service\nsystemctl restart cups.service\nsystemctl restart cups.service\n");

  // Removal takes every file the package installed, the manual pages and
  // the README included: only the install directory itself stays.
  EXPECT_EQ(run.file("deinstall.err"), "Plova 4.0-0 has been un-installed from the system.\n\n");
  EXPECT_EQ(run.file("left"), "/opt/kwo\n");
}
