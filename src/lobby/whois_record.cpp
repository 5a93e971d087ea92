// The user record of a "whois" line.
#include "lobby/whois_record.h"

void CWhoisRecord::Clear() {
  entryIndices.RemoveAll();
  victories.RemoveAll();
  defeats.RemoveAll();
  disconnects.RemoveAll();
  positions.RemoveAll();
  ranks.RemoveAll();
  lastPlayed.RemoveAll();
}
