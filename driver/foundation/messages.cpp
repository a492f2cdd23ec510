/*
 * Builds the text table from the same definition files, in the same order, as the Msg enum, so
 * each number indexes its own text.
 */
#include "driver/foundation/messages.h"

const char* const messageTable[] = {
#define MSG(name, text) text,
#include "driver/messages.def"
#include "discovery/messages.def"
#include "install/messages.def"
#include "ppd/messages.def"
#include "queues/messages.def"
#include "uninstall/messages.def"
#include "record/messages.def"
#include "rollback/messages.def"
#undef MSG
};

// Fails the build when table and enum differ in length.
static_assert(sizeof messageTable / sizeof messageTable[0] == static_cast<int>(Msg::Count));
