// Stream form of the parameter-file id.
#include "app/session_records.h"

#include "core/transfer.h"

namespace {

// Load and Save both go through this one function, so what is written and what is read cannot
// drift apart.
void TransferFileId(CTransfer& t, CFileId& id) { t.Bytes(id.bytes, sizeof id.bytes); }

}  // namespace

bool CFileId::Load(CStream& stream) {
  ReadForm(stream, *this, TransferFileId);
  return true;
}

bool CFileId::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferFileId);
  return true;
}
