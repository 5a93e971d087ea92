#include "app/campaign_script_list.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/translation.h"
#include "script/script_code_registry.h"

namespace {

constexpr char kDisabledSuffix[] = "Disabled";

struct CListedCampaign {
  std::string name;
  std::string key;  // translation key of the title
};

std::string BaseName(const char* path) {
  std::string name(path);
  const size_t slash = name.find_last_of('\\');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// A key is an identifier: the header name up to its first other character.
std::string TitleKey(const char* headerName) {
  std::string key;
  for (const char* c = headerName; *c; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') break;
    key.push_back(*c);
  }
  return key;
}

bool EndsWithDisabled(const std::string& name) {
  const size_t n = sizeof kDisabledSuffix - 1;
  return name.size() >= n && CompareNarrowKey(name.c_str() + name.size() - n, kDisabledSuffix);
}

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
  names.RemoveAll();
  titles.RemoveAll();
  enabledTexts.RemoveAll();
  disabledTexts.RemoveAll();
  disabledMarks.RemoveAll();
  std::vector<CListedCampaign> listed;
  for (const CNarrowString& file :
       ListScriptFiles("Scripts\\Campaigns\\*.ubx", kCampaignScriptTags)) {
    CFileEntry entry;
    if (!FileSystem().Lookup(file.Text(), &entry)) continue;
    listed.push_back({BaseName(file.Text()), TitleKey(entry.name.Text())});
  }
  std::stable_sort(listed.begin(), listed.end(), NameBefore);
  for (const CListedCampaign& campaign : listed) {
    names.Add(CNarrowString(campaign.name.c_str()));
    titles.Add(Translate(campaign.key.c_str()));
    enabledTexts.Add(TranslationOrEmpty(campaign.key + "EnabledDescription"));
    disabledTexts.Add(TranslationOrEmpty(campaign.key + "DisabledDescription"));
    disabledMarks.Add(EndsWithDisabled(campaign.name) ? 1 : 0);
  }
}
