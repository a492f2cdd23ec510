// setup: the installer of the Plova 4.0-0 printer-driver package.
//
// One run, top to bottom: survey the system, then either remove the package
// (-d) or install it and move the maker's older queues to the new PPD files.
// Every end of a run exits with status 0, also when setup refuses or
// abandons its work. Only this file writes the run's shared state; each step
// returns what it found.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "discovery/command_lookup.h"
#include "discovery/cups_dirs.h"
#include "discovery/cups_version.h"
#include "discovery/policy_module.h"
#include "discovery/shell.h"
#include "driver/foundation/account.h"
#include "driver/foundation/log.h"
#include "driver/foundation/progress.h"
#include "driver/foundation/questions.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "driver/options.h"
#include "driver/print_system.h"
#include "driver/run_lock.h"
#include "install/copy_loop.h"
#include "install/fs_helpers.h"
#include "install/info_file.h"
#include "install/manifest.h"
#include "install/manifest_paths.h"
#include "ppd/model_links.h"
#include "queues/cups_restart.h"
#include "queues/queue_scan.h"
#include "queues/queue_update.h"
#include "record/queue_moves.h"
#include "record/run_record.h"
#include "record/summary.h"
#include "uninstall/deinstall.h"

namespace {

std::string commandOrBareName(const char* name) { return findCommand(name).value_or(name); }

const char* schedulerLabel(int type) {
  switch (type) {
    case kSchedulerLp: return "LP";
    case kSchedulerLpr: return "LPR";
    case kSchedulerLprng: return "LPRNG";
    case kSchedulerCups: return "CUPS";
    default: return text(Msg::SchedulerUnknown);
  }
}

// A text the user must see at the end of the run: on stderr with one more
// newline, and in the log.
void tellUser(Msg m) {
  std::fprintf(stderr, "%s\n", text(m));
  logMsg(m);
}

[[noreturn]] void abandonByUser() {
  tellUser(Msg::AbandonedByUser);
  stopRun(text(Msg::StopDeclined));
}

// Every end of the run: the account, with what the driver settled, becomes
// the run record, the queue moves that a rollback undoes (when queues were
// moved) and, on a terminal, the summary.
void recordTheRun() {
  account.mode = state.deinstallMode ? "deinstall" : state.upgradeMode ? "upgrade" : "install";
  account.ended = utcTimeNow();
  account.scheduler = schedulerLabel(state.schedulerType);
  if (state.schedulerType == kSchedulerCups) account.cupsVersion = state.cupsVersion;
  account.installDir = state.installDir;
  const bool written = writeRunRecord(account, kRunRecordPath);
  if (account.movedQueues()) writeQueueMoves(account, kQueueMovesPath);
  if (stderrIsTerminal())
    std::fputs(summaryText(account, {state.logPath, kRunRecordPath, written}).c_str(), stderr);
}

// SELinux, the commands it needs and who runs setup, before any option.
void takeProcessFacts() {
  state.cmdSelinuxenabled = findCommand("selinuxenabled");
  state.cmdChcon = findCommand("chcon");
  state.userId = static_cast<int>(::getuid());
  state.groupId = static_cast<int>(::getgid());
  state.selinuxMode = state.cmdSelinuxenabled && runShell(shellWord(*state.cmdSelinuxenabled)) == 0;
}

// One run at a time, from before the run changes anything (the policy
// module, the log) to its end. A run that finds the lock held ends at once
// with its message on stderr only, so the other run's log stays whole. A run
// of a user other than root is refused before it could change what the lock
// guards, and is not held up by it.
void takeRunLock() {
  if (state.userId != 0) return;
  createDirectory(kRunLockDir, 01777);  // as the system keeps it, should it be missing
  static const RunLock lock(kRunLockPath);  // held until the process ends
  if (lock.state() == RunLock::State::Held) return;
  if (lock.state() == RunLock::State::Busy)
    std::fputs(format(text(Msg::RunLockBusy), kRunLockPath).c_str(), stderr);
  else
    std::fputs(format(text(Msg::RunLockFailed), kRunLockPath, std::strerror(lock.error())).c_str(), stderr);
  std::exit(0);
}

// The package's policy module is loaded before anything else of the run.
PolicyModuleRun loadPolicyModule() {
  if (state.deinstallMode || !state.selinuxMode) return {};
  std::fputs(".......\n", stderr);
  PolicyModuleRun run = installPolicyModule();
  state.cmdSemodule = run.cmdSemodule;
  return run;
}

// The log, the commands every later step runs, and the start line.
void openLogAndFindCommands() {
  state.logPath = kDefaultLogPath;
  state.logOpened = openLogFile(state.userId);
  state.cmdCp = commandOrBareName("cp");
  state.cmdRm = commandOrBareName("rm");
  state.cmdGzip = commandOrBareName("gzip");
  state.cmdLpadmin = commandOrBareName("lpadmin");
  state.cmdLpstat = commandOrBareName("lpstat");
  logMsg(Msg::StartLine, ctimeNow());
}

// The package's own directory: only its first eight characters are compared,
// so /opt/kwo2 passes as well.
bool sourceDirIsPackage() {
  const std::string_view package = kDefaultInstallDir;
  return state.sourceDir.compare(0, package.size(), package) == 0;
}

void refuseOutsideThePackage() {
  if (state.allowAnyDir || sourceDirIsPackage() || state.deinstallMode) return;
  logMsg(Msg::Simulation);
  std::fprintf(stderr, "%s\n", text(Msg::Simulation));
  stopRun(text(Msg::StopSimulation));
}

void logSelinux(const PolicyModuleRun& policyModule) {
  logMsg(Msg::SelinuxRunning, state.selinuxMode ? "Yes" : "No");
  if (state.selinuxMode) logPolicyModule(policyModule);
}

void refuseNonRoot() {
  if (state.userId == 0) return;
  if (state.debugLevel > 0) std::fputs("Must be root.\nExiting.\n", stderr);
  logLine(format("%s\n", text(Msg::NotRoot)));
  stopRun(text(Msg::StopNotRoot));
}

void logAbandonReasons() {
  logMsg(Msg::AbandonedBecause);
  if (state.noCupsDaemon) logMsg(Msg::NoCupsDaemon);
  if (state.noFoomaticRip) logMsg(Msg::NoFoomaticRip);
  logMsg(Msg::Sorry);
}

void decideScheduler() {
  if (state.debugLevel > 0) std::fputs("Root mode: getting printer manager.\n", stderr);
  state.schedulerType = schedulerFromEnvironment();
  if (state.schedulerType == kSchedulerNone) {
    const Progress shown(text(Msg::ProgressScheduler));
    const SchedulerProbe found = probeScheduler();
    state.schedulerType = found.type;
    state.cupsBinDir = found.cupsBinDir;
    state.cupsBaseDir = found.cupsBaseDir;
  }
  logLine(std::string(text(Msg::SchedulerLine)) + schedulerLabel(state.schedulerType) + "\n");

  state.noCupsDaemon = state.schedulerType != kSchedulerCups;
  state.abandonSetup = state.noCupsDaemon || state.noFoomaticRip;
  if (state.abandonSetup) logAbandonReasons();
}

void surveyCups() {
  if (state.schedulerType != kSchedulerCups) return;
  logMsg(Msg::CupsBaseDir, state.cupsBaseDir);
  logMsg(Msg::CupsBinaryDir, state.cupsBinDir);
  const Progress shown(text(Msg::ProgressCupsVersion));
  state.cupsVersion = probeCupsVersion();
}

// On CUPS, lpadmin and lpstat are looked up again: the CUPS installation's
// own copies replace those of the system directories.
void findCupsCommands() {
  if (state.debugLevel > 0) std::fputs("Getting full system info.\n", stderr);
  if (state.schedulerType != kSchedulerCups) return;
  state.cupsDataDir = getCupsDir("datadir");
  state.cmdLpadmin = findCupsCommand("lpadmin").value_or("lpadmin");
  state.cmdLpstat = findCupsCommand("lpstat").value_or("lpstat");
  logLine(format("lpadmin = %s\n", state.cmdLpadmin));
  logLine(format("lpstat  = %s\n", state.cmdLpstat));
}

void settlePpdValues() {
  const PpdLocations ppd = settlePpdLocations(state.cupsVersion);
  state.ppdDir = ppd.ppdDir;
  state.packagePpdDir = ppd.packagePpdDir;
  state.existingPpdDir = ppd.existingPpdDir;
  state.ppdLocationFlags = ppd.ppdLocationFlags;
}

void readRecordedPrinters() {
  readInfoPrinters(state.infoVersion, &state.printerList, state.infoPrinterCount);
  logMsg(Msg::PrintersFound, state.infoPrinterCount);
}

// A refusal the user must see: on stderr with one more newline, in the log,
// and as the reason the run stopped.
[[noreturn]] void refuse(std::string refusal) {
  std::fprintf(stderr, "%s\n", refusal.c_str());
  logLine(refusal);
  trimLineEnd(refusal);
  stopRun(refusal);
}

// / and the system's directories hold what is not the package's: setup
// neither installs into them nor removes from them.
void refuseSystemDirectory() {
  if (isSystemDirectory(state.installDir)) refuse(format(text(Msg::SystemDirectoryRefused), state.installDir));
}

// The installation that is removed must be the one that was found: an
// information file named by PLOVAINFO that records another directory ends
// the run before anything is removed.
void refuseAnotherInstallation() {
  const auto named = infoFileFromEnvironment();
  if (!named || sameDirectory(state.previousDir, state.installDir)) return;
  refuse(format(text(Msg::OtherInstallationRefused), *named, state.previousDir, state.installDir));
}

// The files the manifest installed, from the manifest setup runs beside,
// read without a report of its own.
ManifestPaths installedByManifest() {
  const int items = getInfoData(ManifestReport::Quiet);
  return manifestPaths(std::span<const InstallItem>(itemTable).first(static_cast<std::size_t>(items)),
                       state.installDir, state.sourceDir);
}

[[noreturn]] void deinstallBranch() {
  refuseSystemDirectory();
  if (!findInstallation(state.previousDir, state.infoVersion)) {
    std::fputs(text(Msg::NoInstallation), stderr);
    logMsg(Msg::NoInstallation);
    std::fputs(text(Msg::Sorry), stderr);
    logMsg(Msg::Sorry);
    stopRun(text(Msg::StopNoInstallation));
  }
  refuseAnotherInstallation();
  if (askYesNo(text(Msg::AskDelete)) != kAnswerYes) abandonByUser();
  readRecordedPrinters();
  deleteQueues();
  deleteInstalledFiles(1, installedByManifest());
  tellUser(Msg::Uninstalled);
  endRun();
}

// Settles upgradeMode and installDir from an existing installation.
void takeExistingInstallation() {
  if (!findInstallation(state.previousDir, state.infoVersion)) {
    logMsg(Msg::NewInstallation);
    return;
  }
  logMsg(Msg::FoundExisting, state.previousDir);
  if (makeDir(state.previousDir, 0, 0755) < 0) {
    logMsg(Msg::InstallDirNotOk, state.previousDir);
    return;
  }
  state.installDir = state.previousDir;
  state.upgradeMode = static_cast<int>(state.infoVersion);
  logMsg(Msg::UpgradeModeLine, state.upgradeMode);
  logMsg(Msg::InstallDirOk, state.previousDir);
  readRecordedPrinters();
  clearPList(&state.printerList);
}

// The manifest's item count; a missing or empty manifest abandons the
// installation.
int readManifest() {
  const int items = getInfoData();
  if (items > 0) return items;
  state.abandonSetup = 1;
  logMsg(Msg::MissingInfo, state.sourceDir, state.manifestName);
  return 0;
}

Msg confirmationQuestion() {
  switch (state.upgradeMode) {
    case 1: return Msg::AskUpdateFrom20;
    case 2: return Msg::AskUpdate40;
    default: return Msg::AskInstall;
  }
}

// Moves the maker's older queues to the new PPD files. The update restarts
// CUPS once it has taken every queue, so that the scheduler reads the
// replaced PPD files; the installation's own restart follows in any case.
// The scan and the update share one reading of the package PPD directories.
void updateQueues() {
  NewPpdLookup newPpds;
  int queues = 0;
  scanInstalledQueues(&state.printerList, queues, newPpds);
  if (queues == 0) return;
  // One entry of the account for each queue, made room for at once.
  account.queues.reserve(account.queues.size() + static_cast<std::size_t>(queues));
  const UpdateEnd end = updatePrinters(state.packagePpdDir, &state.printerList, queues, state.queryMode, newPpds);
  if (end == kUpdateDone) restartCups();
  // The queues the update did not take were declined (no, or break).
  if (end != kUpdateNotRun) noteDeclinedQueues(&state.printerList, queues);
}

// Why an installation marked to be abandoned stops.
std::string abandonReason() {
  std::string reason;
  if (state.noCupsDaemon) reason = text(Msg::StopNoCupsDaemon);
  if (state.noFoomaticRip) reason += (reason.empty() ? "" : "; ") + std::string(text(Msg::StopNoFoomaticRip));
  if (reason.empty()) reason = format(text(Msg::StopNoManifest), state.sourceDir, state.manifestName);
  return reason;
}

[[noreturn]] void installBranch() {
  takeExistingInstallation();
  if (!state.installDir.empty() && state.installDir.back() == '/') state.installDir.pop_back();
  refuseSystemDirectory();
  const int items = readManifest();
  if (state.abandonSetup) {
    logMsg(Msg::InsufficientData);
    stopRun(abandonReason());
  }
  if (state.queryMode && askYesNo(text(confirmationQuestion())) != kAnswerYes) abandonByUser();

  state.packagePpdDir = goInstall(items).packagePpdDir;
  updateQueues();
  // Every installation ends with a restart: the new filter and PPD files
  // reach CUPS also when no queue was moved.
  restartCups();
  endRun();
}

}  // namespace

int main(int argc, char** argv) {
  clearState();
  account.started = utcTimeNow();
  atEndOfRun(recordTheRun);
  takeProcessFacts();
  firstOptionPass(argc, argv);
  takeRunLock();
  const PolicyModuleRun policyModule = loadPolicyModule();
  openLogAndFindCommands();
  if (argc > 0 && argv[0] && argv[0][0] != '\0') findSourceDir(argv[0]);
  refuseOutsideThePackage();
  logSelinux(policyModule);
  state.noFoomaticRip = !findFoomaticRip();
  secondOptionPass(argc, argv);
  refuseNonRoot();

  decideScheduler();
  surveyCups();
  findCupsCommands();
  settlePpdValues();

  if (state.deinstallMode) deinstallBranch();
  installBranch();
}
