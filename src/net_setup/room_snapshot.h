// The room snapshot the host sends a newcomer: the choices, the slot table and the ready bits.
// A peer takes it from the host alone and only whole: a human it does not know refuses it.
#pragma once

#include "net/net_results.h"
#include "net_setup/room_choices.h"
#include "net_setup/room_slots.h"
#include "platform/types.h"

class CNetSession;

inline constexpr u32 kRoomSnapshot = 4;
inline constexpr u32 kRoomSnapshotSize = 135;

void WriteRoomSnapshot(const CRoomSlotTable& table, const CRoomChoices& choices, const CNetSession& net,
                       u8 (&out)[kRoomSnapshotSize]);

CNetResult TakeRoomSnapshot(CRoomSlotTable& table, CRoomChoices& choices, CNetSession& net, u32 sender,
                            const u8* data, u32 size);
