/*
 * Gives each thread its own generator, kept between calls.
 */
#include "net_setup/start_random.h"

CStartRandom& StartRandom() {
  thread_local CStartRandom random;
  return random;
}
