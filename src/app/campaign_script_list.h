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
// The same for "Scripts\Campaigns\" + prefix + "*.ubx": names keep their subfolder below the
// campaign folder, as StartCampaign loads them.
void ListCampaigns(const char* prefix, CNarrowStringArray& names, CWideStringArray& titles,
                   CWideStringArray& enabledTexts, CWideStringArray& disabledTexts,
                   CIntArray& disabledMarks);
// For each name: 0 when the profile's enabled list holds it, else 1 when its disabled list
// does; other states stay.
void MarkCampaignStates(const CNarrowStringArray& names, CIntArray& states);
// A campaign's choices (its difficulty names) and the current one's index: its script's start
// function, then the option texts of function 4 from choice 0 to the first empty one.
void ListCampaignMissions(const char* name, CWideStringArray& missionNames, i32* current);
