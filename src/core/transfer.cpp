// The two sides of a stream form written once.
#include "core/transfer.h"

#include "core/strings.h"

// A refused count leaves text empty, not as it was, and shows in the stream's state.
CTransfer& CReadingTransfer::NarrowString(CNarrowString& text) {
  ReadNarrowString(stream_, text);
  return *this;
}

CTransfer& CWritingTransfer::NarrowString(CNarrowString& text) {
  WriteNarrowString(stream_, text);
  return *this;
}

CTransfer& CReadingTransfer::WideString(CWideString& text) {
  ReadWideString(stream_, text);
  return *this;
}

// The overload taking a cap also ends here, so its cap plays no part in writing.
CTransfer& CWritingTransfer::WideString(CWideString& text) {
  WriteWideString(stream_, text);
  return *this;
}
