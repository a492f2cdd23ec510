/*
 * Picks the directory that receives the package's PPD files. An empty name or an existing
 * directory is used as it is; otherwise the directory is made. When making it fails, <ppdDir>/kwo
 * is used and is made when missing. Each outcome is logged.
 */
#include "install/package_ppd_dir.h"

#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"

DirMade makePackagePpdDir(const std::string& dir, unsigned mode) { return createDirectory(dir, mode); }

std::string preparePackagePpdDir(const std::string& packagePpdDir, const std::string& ppdDir) {
  if (packagePpdDir.empty() || isDirectory(packagePpdDir)) {
    logMsg(Msg::PackagePpdDirLine, packagePpdDir);
    return packagePpdDir;
  }
  switch (makePackagePpdDir(packagePpdDir)) {
    // Made but with its mode not set, the directory is still used; only a log line tells.
    case DirMade::Made: logMsg(Msg::ChangedRights, packagePpdDir, kPackagePpdDirMode); return packagePpdDir;
    case DirMade::ModeNotSet: logMsg(Msg::CouldNotChmodDir, packagePpdDir); return packagePpdDir;
    default: break;
  }
  logMsg(Msg::CouldNotCreateDir, packagePpdDir);
  logMsg(Msg::FallingBackToModelDir, ppdDir);
  const std::string fallback = format("%s/kwo", ppdDir);
  if (isDirectory(fallback)) return fallback;
  logMadeDirectory(fallback, kPackagePpdDirMode, makePackagePpdDir(fallback));
  // The fallback is returned even when it could not be made, after that is logged.
  if (!isDirectory(fallback)) logMsg(Msg::InstallDirNotOk, fallback);
  return fallback;
}
