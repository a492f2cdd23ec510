/*
 * Surveys the fixed places where CUPS model files and PPD trees may live and gathers them into one
 * PpdLocations. findPpdLocations finds the model and system directories and probes the foomatic
 * and openprinting trees. findExisting then flags the other trees and looks for an earlier
 * installation's kwo, choosePackagePpdDir suggests the package's directory, and the flags are
 * packed and reported. Each step reads marks an earlier one set, so that order is needed.
 */
#include "ppd/ppd_locations.h"

#include <initializer_list>

#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"

namespace {

constexpr const char* kFoomatic = "/usr/share/foomatic/db/source/PPD";
constexpr const char* kVelor = "/usr/share/foomatic/db/source/PPD/Velor";
constexpr const char* kVelorKwo = "/usr/share/foomatic/db/source/PPD/Velor/kwo";
constexpr const char* kFoomaticKwo = "/usr/share/foomatic/db/source/PPD/kwo";
constexpr const char* kOpenprinting = "/usr/share/ppd/openprinting";
constexpr const char* kUnknown = "???";

// Copies the first directory of candidates into result; 1 when one was found.
int firstDirectory(std::initializer_list<const char*> candidates, std::string& result) {
  for (const char* candidate : candidates) {
    if (isDirectory(candidate)) {
      result = candidate;
      return 1;
    }
  }
  // When no candidate is a directory, result keeps what the caller put there before the call.
  return 0;
}

// The places found, one flag each.
struct Places {
  int modelFound = 0, systemFound = 0, foomatic = 0, velor = 0, foomaticKwo = 0;
  int custom = 0, usrShare = 0, optShare = 0, vendorTree = 0, openprinting = 0;

  int flags() const {
    return (modelFound ? kHasModelDir : 0) | (foomatic ? kHasFoomatic : 0) | (velor ? kHasFoomaticVelor : 0) |
           (custom ? kHasCustomDir : 0) | (usrShare ? kHasUsrSharePpd : 0) | (optShare ? kHasOptSharePpd : 0) |
           (systemFound ? kHasSystemPpdDir : 0) | (foomaticKwo ? kHasFoomaticKwo : 0) |
           (vendorTree ? kHasVendorTree : 0) | (openprinting ? kHasOpenprinting : 0);
  }
};

// Looks for an earlier installation's kwo directory, in order of precedence;
// returns whether the last word on it is a find (the found mark).
bool findExisting(Places& p, const std::string& ppdDir, std::string& existingPpdDir) {
  bool found = false;
  const auto find = [&](const std::string& path) {
    existingPpdDir = path;
    found = true;
  };
  // Openprinting's kwo is recorded first, so the foomatic checks replace it when they find their
  // own; foomatic's own kwo, checked last, beats Velor's.
  if (p.openprinting && isDirectory("/usr/share/ppd/openprinting/kwo")) find("/usr/share/ppd/openprinting/kwo");
  if (p.foomatic) {
    p.velor = isDirectory(kVelor);
    if (p.velor) {
      found = isDirectory(kVelorKwo);
      if (found) existingPpdDir = kVelorKwo;
    }
    p.foomaticKwo = isDirectory(kFoomaticKwo);
    if (p.foomaticKwo) find(kFoomaticKwo);
  }
  // From here on, a find counts only when none came before, but the shared trees are flagged
  // either way.
  p.optShare = isDirectory("/opt/share/ppd");
  if (!found && isDirectory("/opt/share/ppd/kwo")) find("/opt/share/ppd/kwo");
  p.usrShare = isDirectory("/usr/share/ppd");
  if (!found && isDirectory("/usr/share/ppd/kwo")) find("/usr/share/ppd/kwo");
  p.vendorTree = (isDirectory("/usr/share/ppd/cups-included") && isDirectory(kOpenprinting)) ||
                 (isDirectory("/usr/share/ppd/HP") && isDirectory("/usr/share/ppd/Epson"));
  if (p.vendorTree && !found && isDirectory("/usr/share/ppd/cups-included/kwo"))
    find("/usr/share/ppd/cups-included/kwo");
  // The custom tree is probed only when a model directory was found, so custom stays 0 otherwise.
  if (p.modelFound) {
    p.custom = isDirectory(ppdDir + "/custom");
    if (p.custom && !found && isDirectory(ppdDir + "/custom/kwo")) find(ppdDir + "/custom/kwo");
  }
  return found;
}

std::string choosePackagePpdDir(const Places& p, const std::string& ppdDir) {
  if (p.openprinting) {
    // Openprinting's kwo is suggested only when the vendor trees and openprinting's own HP and
    // Epson directories are all present.
    const bool vendorKwo = p.vendorTree && isDirectory("/usr/share/ppd/openprinting/HP") &&
                           isDirectory("/usr/share/ppd/openprinting/Epson");
    return vendorKwo ? "/usr/share/ppd/openprinting/kwo" : "/usr/share/ppd/kwo";
  }
  if (p.custom) return ppdDir + "/custom/kwo";
  // Velor's kwo is chosen only while no kwo sits directly under foomatic.
  if (p.foomatic) return p.velor && !p.foomaticKwo ? kVelorKwo : kFoomaticKwo;
  return "";
}

void logReport(const Places& p, bool found, const PpdLocations& ppd) {
  logMsg(Msg::PpdReportRule);
  logMsg(Msg::PpdReportTitle);
  logMsg(Msg::PpdReportModel, p.modelFound ? ppd.ppdDir : kUnknown);
  logMsg(Msg::PpdReportFoomatic, p.foomatic ? kFoomatic : kUnknown);
  // The Velor line names foomatic's kwo in preference to the Velor tree.
  logMsg(Msg::PpdReportVelor, p.foomaticKwo ? kFoomaticKwo : p.velor ? kVelor : kUnknown);
  logMsg(Msg::PpdReportCustom, p.custom ? ppd.ppdDir + "/custom" : std::string(kUnknown));
  if (p.usrShare) logMsg(Msg::PpdReportUsrShare);
  if (p.optShare) logMsg(Msg::PpdReportOptShare);
  logMsg(Msg::PpdReportSystem, p.systemFound ? ppd.systemPpdDir : kUnknown);
  if (found) logMsg(Msg::PpdReportExisting, ppd.existingPpdDir);
}

}  // namespace

int findCupsModelDir(std::string& ppdDir) {
  ppdDir = "/usr/share/cups/model";
  return firstDirectory({"/usr/share/cups/model", "/usr/share/ppd", "/etc/cups/model", "/opt/cups/model",
                         "/opt/cups/share/model"},
                        ppdDir);
}

int findSystemPpdDir(std::string& systemPpdDir) {
  // This default is not among the candidates: with none found, it holds the model path, 0 is
  // returned, and the report shows kUnknown instead.
  systemPpdDir = "/usr/share/cups/model";
  return firstDirectory({"/usr/share/ppd", "/usr/ppd", "/opt/share/ppd", "/usr/local/share/ppd", kFoomatic},
                        systemPpdDir);
}

PpdLocations findPpdLocations() {
  PpdLocations ppd;
  Places p;
  // modelFound, foomatic and openprinting must be set before findExisting reads them, and
  // findExisting sets the marks that choosePackagePpdDir and flags() read.
  p.modelFound = findCupsModelDir(ppd.ppdDir);
  p.systemFound = findSystemPpdDir(ppd.systemPpdDir);
  p.foomatic = isDirectory(kFoomatic);
  p.openprinting = isDirectory(kOpenprinting);
  const bool found = findExisting(p, ppd.ppdDir, ppd.existingPpdDir);
  ppd.packagePpdDir = choosePackagePpdDir(p, ppd.ppdDir);
  ppd.ppdLocationFlags = p.flags();
  logReport(p, found, ppd);
  return ppd;
}
