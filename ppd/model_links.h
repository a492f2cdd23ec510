// Links of the CUPS model directory into the known PPD trees, and the
// settling of the package's PPD directory.
#pragma once

#include <string>
#include <vector>

#include "ppd/ppd_locations.h"

// The scan records at most this many model-directory entries.
inline constexpr std::size_t kModelLinkMax = 8;

// A model-directory entry that leads into a known PPD tree: its full path
// and what it points to (empty when it is a directory, not a link).
struct ModelLink {
  std::string name;
  std::string target;
};

// Records up to eight entries of ppd.ppdDir that lead into the known PPD
// trees into links. Returns 1 when one was recorded, -1 when some entry's
// path holds "foomatic", 0 otherwise; 0 at once, links untouched, when the
// model directory does not exist.
int scanModelLinks(const PpdLocations& ppd, std::vector<ModelLink>& links);

// Settles ppd.packagePpdDir: the earlier installation's directory, or one
// chosen by cupsVersion and the location flags; makes it when missing and,
// on CUPS older than 1.3, may link it into the model directory as kwo.
int linkPackagePpdDir(PpdLocations& ppd, const std::vector<ModelLink>& links, int cupsVersion);

// The PPD values of a run: the survey of the places, then, once the CUPS
// model directory is known, its links and the package PPD directory.
PpdLocations settlePpdLocations(int cupsVersion);
