// CResearchItem: one entry of the research table, with its race, its two pairs of values,
// its name and video, three carried values and the items it requires.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

inline constexpr u32 kMaxResearchPrerequisites = 1u << 12;

class CResearchItem : public CSerializable {
 public:
  CResearchItem() = default;
  CResearchItem(const CResearchItem&) = delete;
  CResearchItem& operator=(const CResearchItem&) = delete;
  ~CResearchItem() override;

  u32 GetClassId() const override { return 0; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  CResearchItem& Assign(const CResearchItem& source);

  // The tagged values in campaigns with content tag 13 or 17, else the untagged ones.
  u32 GetValueA() const;
  u32 GetValueB() const;

  const char* GetPrerequisiteName(i32 index) const;
  i32 GetPrerequisiteIndex(i32 index) const;
  void SetPrerequisiteIndex(i32 index, i32 research);
  // The names go once resolved; the indices stay.
  void ReleasePrerequisiteNames();
  // Tests and tools: replaces the names (each copied; indices -1).
  void SetPrerequisites(i32 count, const char* const* names);

  u32 race = 0;
  u32 valueATagged = 0;
  u32 valueAUntagged = 0;
  u32 valueBTagged = 0;
  u32 valueBUntagged = 0;
  char* name = nullptr;
  char* videoName = nullptr;
  u32 auxValue1 = 0;
  char* auxText = nullptr;
  u32 auxValue2 = 0;
  i32 prerequisiteCount = 0;
  char** prerequisiteNames = nullptr;
  i32* prerequisiteIndices = nullptr;

 private:
  void ReleasePrerequisites();
};

