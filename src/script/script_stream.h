// CurrentScriptStream: the stream that a script's own save and load routine (function 1)
// writes and reads through the serialising natives.
#pragma once

class CStream;

// Null outside a script instance's Save or Load.
CStream* CurrentScriptStream();
void SetCurrentScriptStream(CStream* stream);

// Sets the stream for one call of function 1 and puts the previous one back afterwards, so
// no pointer to a closed stream is left behind.
class CScriptStreamScope {
 public:
  explicit CScriptStreamScope(CStream& stream);
  ~CScriptStreamScope();
  CScriptStreamScope(const CScriptStreamScope&) = delete;
  CScriptStreamScope& operator=(const CScriptStreamScope&) = delete;

 private:
  CStream* previous;
};
