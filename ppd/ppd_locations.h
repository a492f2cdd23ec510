// Where the system keeps PPD files, and which directory gets the package's.
#pragma once

#include <string>

// The bits of ppdLocationFlags: which places exist. A bit whose place is only
// looked at under a condition stays clear when the condition does not hold.
enum PpdLocationFlag : int {
  kHasModelDir = 0x001,       // the CUPS model directory was found among its candidates
  kHasFoomatic = 0x002,       // /usr/share/foomatic/db/source/PPD
  kHasFoomaticVelor = 0x004,  // its Velor directory (with kHasFoomatic only)
  kHasCustomDir = 0x008,      // <ppdDir>/custom (with kHasModelDir only)
  kHasUsrSharePpd = 0x010,    // /usr/share/ppd
  kHasOptSharePpd = 0x020,    // /opt/share/ppd
  kHasSystemPpdDir = 0x040,   // the system PPD directory was found among its candidates
  kHasFoomaticKwo = 0x080,    // the foomatic tree's kwo directory (with kHasFoomatic only)
  kHasVendorTree = 0x100,     // /usr/share/ppd with vendor directories
  kHasOpenprinting = 0x200,   // /usr/share/ppd/openprinting
};

// The PPD values of a run, settled once (settlePpdLocations) and stored by
// the driver under these names.
struct PpdLocations {
  std::string ppdDir;          // the CUPS model directory; never empty once found
  std::string systemPpdDir;    // the system PPD directory, for the report only
  std::string packagePpdDir;   // receives the package's PPD files; may be empty
  std::string existingPpdDir;  // an earlier installation's PPD directory, or empty
  int ppdLocationFlags = 0;    // PpdLocationFlag bits
};

// Surveys the places, chooses a package PPD directory when one of the
// shared trees suggests it (empty otherwise), and logs the report.
PpdLocations findPpdLocations();

// The CUPS model directory ("/usr/share/cups/model" when none is found) and
// the system PPD directory; each returns 1 when a candidate was found.
int findCupsModelDir(std::string& ppdDir);
int findSystemPpdDir(std::string& systemPpdDir);
