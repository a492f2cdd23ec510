/*
 * Frees the printer list first, then resets every member.
 */
#include "driver/foundation/state.h"

State state;

void clearState() {
  freePList(&state.printerList);
  state = State{};
  initPList(&state.printerList);
}
