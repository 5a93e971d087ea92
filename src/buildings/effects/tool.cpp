// The tool's stream form and its turn back home.
#include "buildings/effects/tool.h"

#include "core/transfer.h"

namespace {

// The one field list for saving and loading. A turn home that is under way is carried along in
// toolFlags.
void TransferTool(CTransfer& t, CTool& tool) {
  t.U32(tool.framesLeft).U8(tool.frameStep).U8(tool.toolFlags);
}

}  // namespace

bool CTool::Save(CStream& stream) {
  if (!CSubObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferTool);
  return true;
}

bool CTool::Load(CStream& stream) {
  if (!CSubObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferTool);
  return true;
}

i32 CTool::Tick(u32 tickFlags) {
  if (!CSubObject::Tick(tickFlags)) return 0;
  // TurnHome is called only while the request bit is set. The bit stays for the next tick until
  // TurnHome returns non-zero.
  if ((toolFlags & kToolTurningHome) && TurnHome()) toolFlags &= u8(~kToolTurningHome);
  return 1;
}
