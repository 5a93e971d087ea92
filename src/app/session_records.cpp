// Stream form of the parameter-file id.
#include "app/session_records.h"

bool CFileId::Load(CStream& stream) {
  stream.Read(bytes, sizeof bytes);
  return true;
}

bool CFileId::Save(CStream& stream) const {
  stream.Write(bytes, sizeof bytes);
  return true;
}
