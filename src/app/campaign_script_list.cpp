/*
 * Builds the campaign lists of the front end from the script files in the campaign folder.
 * ListCampaigns finds the files, takes a name and a title key from each, sorts them and fills five
 * arrays that share one index. MarkCampaignStates then lays the profile's own choices over an
 * array of states. ListCampaignMissions goes further and briefly runs one campaign's script to
 * read its choices.
 */
#include "app/campaign_script_list.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "frontend/player_profiles.h"
#include "script/option_lists.h"
#include "script/script_instance.h"
#include "core/translation.h"
#include "script/script_code_registry.h"

namespace {

constexpr char kDisabledSuffix[] = "Disabled";
constexpr u32 kCampaignStartFunction = 3;
constexpr u32 kCampaignChoiceFunction = 4;
constexpr u32 kMissionNameCap = 256;

struct CListedCampaign {
  std::string name;
  std::string key;  // translation key of the title
};

constexpr char kCampaignFolder[] = "Scripts\\Campaigns\\";

// The path below the campaign folder without the extension, as the campaign start takes it.
std::string CampaignName(const char* path) {
  std::string name(path);
  const size_t folder = sizeof kCampaignFolder - 1;
  // Only a path that starts with the folder is cut: "Scripts\Campaigns\Race\Desert.ubx" ends up as
  // "Race\Desert".
  if (name.size() >= folder && CompareNarrowKey(name.substr(0, folder).c_str(), kCampaignFolder)) name.erase(0, folder);
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('\\');
  // A dot before the last backslash belongs to a folder name, so "v1.2\Desert" stays whole.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  return name;
}

std::string FileName(const std::string& name) {
  const size_t slash = name.find_last_of('\\');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A key is an identifier: the header name up to its first other character.
std::string TitleKey(const char* headerName) {
  // "Desert_1 (beta)" gives "Desert_1"; a header name that starts with any other character gives
  // an empty key, which the caller must replace.
  std::string key;
  for (const char* c = headerName; *c; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') break;
    key.push_back(*c);
  }
  return key;
}

bool EndsWithDisabled(const std::string& path) {
  const std::string name = FileName(path);
  const size_t n = sizeof kDisabledSuffix - 1;
  // The length test comes first, as a shorter name would put the pointer before its start.
  return name.size() >= n && CompareNarrowKey(name.c_str() + name.size() - n, kDisabledSuffix);
}

// Names that differ only in case count as equal here, and the stable sort then leaves them in the
// order the files were found.
bool NameBefore(const CListedCampaign& a, const CListedCampaign& b) {
  return std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
      });
}

CWideString TranslationOrEmpty(const std::string& key) {
  return HasTranslation(key.c_str()) ? Translate(key.c_str()) : CWideString();
}

}  // namespace

void ListCampaigns(CNarrowStringArray& names, CWideStringArray& titles,
                   CWideStringArray& enabledTexts, CWideStringArray& disabledTexts,
                   CIntArray& disabledMarks) {
  ListCampaigns("", names, titles, enabledTexts, disabledTexts, disabledMarks);
}

void ListCampaigns(const char* prefix, CNarrowStringArray& names, CWideStringArray& titles,
                   CWideStringArray& enabledTexts, CWideStringArray& disabledTexts,
                   CIntArray& disabledMarks) {
  // Cleared before the prefix is checked, so a refused prefix leaves five empty arrays and not the
  // last listing.
  names.RemoveAll();
  titles.RemoveAll();
  enabledTexts.RemoveAll();
  disabledTexts.RemoveAll();
  disabledMarks.RemoveAll();
  std::vector<CListedCampaign> listed;
  const std::string pattern = std::string(kCampaignFolder) + (prefix != nullptr ? prefix : "") + "*.ubx";
  // The prefix comes from the race records: one that would leave the folder lists nothing.
  if (!IsConfinedName(pattern.c_str())) return;
  for (const CNarrowString& file : ListScriptFiles(pattern.c_str(), kCampaignScriptTags)) {
    CFileEntry entry;
    // A listed file that the lookup no longer finds is left out.
    if (!FileSystem().Lookup(file.Text(), &entry)) continue;
    std::string key = TitleKey(entry.name.Text());
    // Without a usable header name the bare file name serves as the key, so "Race\Desert" is
    // looked up as "Desert".
    if (key.empty()) key = FileName(CampaignName(file.Text()));
    listed.push_back({CampaignName(file.Text()), key});
  }
  // Sorting has to precede the filling, since the five arrays are tied together only by their
  // index.
  std::stable_sort(listed.begin(), listed.end(), NameBefore);
  for (const CListedCampaign& campaign : listed) {
    names.Add(CNarrowString(campaign.name.c_str()));
    titles.Add(Translate(campaign.key.c_str()));
    enabledTexts.Add(TranslationOrEmpty(campaign.key + "EnabledDescription"));
    disabledTexts.Add(TranslationOrEmpty(campaign.key + "DisabledDescription"));
    disabledMarks.Add(EndsWithDisabled(campaign.name) ? 1 : 0);
  }
}

void MarkCampaignStates(const CNarrowStringArray& names, CIntArray& states) {
  // Stops at the shorter array. A name in both lists counts as enabled, because that list is asked
  // first.
  for (i32 i = 0; i < names.GetSize() && i < states.GetSize(); ++i) {
    if (IsCampaignEnabled(names[i].Text())) states[i] = 0;
    else if (IsCampaignDisabled(names[i].Text())) states[i] = 1;
  }
}

// Both results are reset first, so a bad name, an unknown script or a failed instance gives an
// empty list and index 0.
void ListCampaignMissions(const char* name, CWideStringArray& missionNames, i32* current) {
  missionNames.RemoveAll();
  *current = 0;
  if (name == nullptr || !*name || !IsConfinedName(name)) return;
  const std::string path = std::string(kCampaignFolder) + name + ".ubx";
  CScriptCode* code = GetScriptCodeByName(path.c_str());
  if (code == nullptr) return;
  CScriptInstance* script = CScriptInstance::Create(code, 0);
  if (script != nullptr) {
    // The start function must run before the current choice is read, because that index comes from
    // the instance's data, which this call can set.
    script->CallFunction(kCampaignStartFunction);
    const CFunctionOptions options = FunctionOptionsOf(*code, kCampaignChoiceFunction);
    CWideString text;
    // A script's choices are its own: a list without an end stops at the cap.
    for (u32 i = 0; i < kMissionNameCap && options.GetOptionText(i, text) && !text.IsEmpty(); ++i)
      missionNames.Add(text);
    *current = options.GetOptionIndex(script->DataAddress());
    delete script;
  }
  // The options and the instance rest on the code, so it is released last, and also when no
  // instance could be made.
  code->Release();
}
