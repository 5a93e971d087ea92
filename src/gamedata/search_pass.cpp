/*
 * Hands out even pass numbers from one shared counter: 2, 4, up to 65534, then 2 again.
 */
#include "gamedata/search_pass.h"

namespace {

u16 gSearchPass = 0;

}  // namespace

u16 NextSearchPass(bool* wrapped) {
  gSearchPass = u16(gSearchPass + 2);
  *wrapped = gSearchPass == 0;
  if (*wrapped) gSearchPass = 2;
  return gSearchPass;
}

u16 CurrentSearchPass() { return gSearchPass; }

void ResetSearchPass() { gSearchPass = 0; }
