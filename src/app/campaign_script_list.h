// The campaigns the front end offers: the valid campaign scripts of "Scripts\Campaigns\" with
// their titles and descriptions, and which of them are marked disabled.
#pragma once

#include "core/grow_array.h"
#include "core/string_arrays.h"

// Five parallel arrays in the order of the file names ignoring case: the name without folder
// and extension, the title, the enabled and disabled descriptions (empty without a
// translation) and the disabled mark (1 for a name ending in "Disabled").
void ListCampaigns(CNarrowStringArray& names, CWideStringArray& titles,
                   CWideStringArray& enabledTexts, CWideStringArray& disabledTexts,
                   CIntArray& disabledMarks);
