// The record size and record reference descriptors, their two lists, and the check and
// resolution they drive over the loaded parameter set after each load.
#pragma once

#include "platform/types.h"

struct CRecordSizeDescriptor {
  u8 byKind = 0;
  u32 match = 0;  // class id, or group kind when byKind
  u32 size = 0;   // bytes
};

struct CRecordReferenceDescriptor {
  u8 byKind = 0;
  u32 match = 0;
  u32 nameOffset = 0;
  u32 idOffset = 0;
};

// Appends to the lists, which keep registration order and are never cleared.
void RegisterRecordSize(bool byKind, u32 match, u32 size);
void RegisterRecordReference(bool byKind, u32 match, u32 nameOffset, u32 idOffset);
i32 GetRecordSizeDescriptorCount();
const CRecordSizeDescriptor& GetRecordSizeDescriptor(i32 index);
i32 GetRecordReferenceDescriptorCount();
const CRecordReferenceDescriptor& GetRecordReferenceDescriptor(i32 index);

// 1 when every size check and every resolution succeeded. A record too short for a declared
// offset is skipped and counts as a failure.
i32 ApplyRecordDescriptors();
i32 CheckRecordSizesByClass(u32 classId, u32 size);
i32 ResolveRecordReferencesByClass(u32 classId, u32 nameOffset, u32 idOffset);
i32 ResolveRecordReferencesByKind(u32 kind, u32 nameOffset, u32 idOffset);
