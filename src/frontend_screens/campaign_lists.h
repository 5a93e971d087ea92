// The campaigns a race's buttons offer: the campaigns of its two prefixes ("race\prefix"), the
// first prefix's before the second's, each with the profile's states applied. The lists are the
// module's, built and emptied within one message of the front end.
#pragma once

#include "core/grow_array.h"
#include "core/string_arrays.h"
#include "platform/types.h"

struct CCampaignLists {
  CNarrowStringArray names;
  CWideStringArray titles;
  CWideStringArray enabledTexts;
  CWideStringArray disabledTexts;
  CIntArray disabled;

  void Clear();
  // Appends other's entries in their order.
  void Append(const CCampaignLists& other);
};

// The module's one set of lists, emptied and filled with a valid race's campaigns (left empty
// for any other race). Every call answers the same set.
CCampaignLists& CampaignListsOf(i32 race);
