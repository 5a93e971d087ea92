// The global stream of the scripts' own save and load routines.
#include "script/script_stream.h"

namespace {
CStream* currentStream = nullptr;
}

CStream* CurrentScriptStream() { return currentStream; }
void SetCurrentScriptStream(CStream* stream) { currentStream = stream; }

CScriptStreamScope::CScriptStreamScope(CStream& stream) : previous(currentStream) {
  currentStream = &stream;
}

CScriptStreamScope::~CScriptStreamScope() { currentStream = previous; }
