// The AI group's stream form, written from its field table.
#include "support/ai_group_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

// Appends the group's fields to one byte vector, starting with the bytes of its object base. The
// order of the statements is the layout, so moving one shifts everything behind it.
std::vector<u8> BuildAIGroupData(const AIGroupForm& group) {
  std::vector<u8> out = BuildObjectBaseData(group.base);
  PutU32(out, u32(group.members.size()));
  PutU32(out, 0);  // grow-by
  for (const AIGroupMemberForm& member : group.members) {
    PutBytes(out, member.unit);
    // The cast keeps the bit pattern of a negative offset: -1 goes out as 0xFFFF.
    for (i16 offset : member.offset) PutU16(out, u16(offset));
  }
  for (u32 word : group.destination) PutU32(out, word);
  for (u16 word : group.position) PutU16(out, word);
  for (u32 word : group.spare) PutU32(out, word);
  PutBytes(out, group.target);
  for (u32 word : {group.tickCounter, group.mode, group.spareValue, group.flags,
                   group.noTargetCounter, group.stuckCounter, group.evasionCounter})
    PutU32(out, word);
  PutBytes(out, group.ai);
  return out;
}

}  // namespace testing_support
