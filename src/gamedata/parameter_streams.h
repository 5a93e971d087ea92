// Record and research references in streams: they travel as names and come back as ids
// (-1 when the name is empty or no longer known).
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

class CStream;
class CTransfer;

void ReadRecordId(CStream& stream, i32& id);
void WriteRecordId(CStream& stream, i32 id);
void ReadRecordIdArray(CStream& stream, CGrowArray<i32>& ids);
void WriteRecordIdArray(CStream& stream, const CGrowArray<i32>& ids);
void ReadResearchIndexArray(CStream& stream, CGrowArray<i32>& indices);
void WriteResearchIndexArray(CStream& stream, const CGrowArray<i32>& indices);

// The same references as fields of a form written once.
void TransferRecordId(CTransfer& t, i32& id);
void TransferRecordIdArray(CTransfer& t, CGrowArray<i32>& ids);
void TransferResearchIndexArray(CTransfer& t, CGrowArray<i32>& indices);
