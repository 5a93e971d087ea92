// The natives that belong to the script runtime itself: debug printing, Rand and Sqrt, the
// silent DoNothing1, the reference natives of every counted class and the serialising natives
// of a script's save.
#pragma once

#include "platform/types.h"

class CArchiveStream;
class CObjectBase;
class CStream;

namespace sandbox {
class Machine;
}

// The stream that the running save or load routine uses; null outside one. The natives
// serialise only on an object archive stream.
using ScriptStreamSource = CStream* (*)();

// Installs the bodies of the built-in, reference and array natives into the built native
// table; run after RegisterScriptNatives. False when the table is not built or a row is not
// where the binding order puts it.
bool InstallBuiltinNatives(ScriptStreamSource currentStream);
// Puts the stand-ins back where InstallBuiltinNatives put bodies (tests, shutdown).
void UninstallBuiltinNatives();

// The archive stream the serialising natives use right now; null when none is set.
CArchiveStream* BuiltinScriptStream();

// Scripts see objects as handles of the sandbox's table, every one registered as its
// CSerializable; these convert for counted objects. Null for 0, a stale handle or an object
// that is not a CObjectBase. Script arrays count as objects here.
CObjectBase* ResolveScriptObject(sandbox::Machine& machine, u32 handle);
u32 ScriptObjectHandle(sandbox::Machine& machine, CObjectBase* object);
// The references a script holds are counted per object by the machine's handle table, so a
// script gives back only what it took and never a reference its host holds.
// TakeScriptReference adds one (AddReference); AdoptScriptReference makes one that the object
// already counts the script's (a reference read from a save, a new object a native hands
// over), false when the count does not cover it beside the references the script's
// variables and arrays hold. Both false for null or a full table.
bool TakeScriptReference(sandbox::Machine& machine, CObjectBase* object);
bool AdoptScriptReference(sandbox::Machine& machine, CObjectBase* object);
// Gives back one of the script's references; an object that goes is forgotten by the handle
// table. While a save loads, one whose last reference this would be fails the stream
// instead: the stream's table of loaded objects still points at it.
void ReleaseScriptReference(sandbox::Machine& machine, CObjectBase* object);
// Whether a count read from a save covers one more reference beside the held ones. A count
// of 2^31 or more is forged (a negative one): the references scripts add would wrap it and
// free the object under them.
bool SavedCountCoversOneMore(const CObjectBase& object, u64 held);

// The bodies, for direct tests: Rand draws from state 0 of the random bank.
i32 ScriptRand(i32 n);
i32 ScriptSqrt(i32 n);
