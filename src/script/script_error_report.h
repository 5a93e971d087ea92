// The lines a native prints when a script calls it wrongly: each names the native, the object
// it was called on and the values it got, and never stops the script. They go through the
// machine's report hook (the debug text log in the game) and answer the line's length.
#pragma once

#include "platform/types.h"

namespace sandbox {
class Machine;
}

// "\nError in script -> (%08X)->%s()" with the object (0 for none) and the native's name.
i32 ReportScriptError(sandbox::Machine& machine, const char* name, u32 object);
i32 ReportScriptErrorInt(sandbox::Machine& machine, const char* name, u32 object, i32 a);
i32 ReportScriptErrorInt2(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b);
i32 ReportScriptErrorInt3(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c);
i32 ReportScriptErrorInt4(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d);
i32 ReportScriptErrorInt5(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e);
i32 ReportScriptErrorInt6(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e, i32 f);
i32 ReportScriptErrorInt7(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e, i32 f, i32 g);
i32 ReportScriptErrorInt8(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e, i32 f, i32 g, i32 h);
i32 ReportScriptErrorInt9(sandbox::Machine& machine, const char* name, u32 object, i32 a, i32 b,
                          i32 c, i32 d, i32 e, i32 f, i32 g, i32 h, i32 i);
i32 ReportScriptErrorString(sandbox::Machine& machine, const char* name, u32 object,
                            const char* text);
i32 ReportScriptErrorIntString(sandbox::Machine& machine, const char* name, u32 object, i32 a,
                               const char* text);
// Its format has a blank before the last value: "('%s',%d, %d)".
i32 ReportScriptErrorStringIntInt(sandbox::Machine& machine, const char* name, u32 object,
                                  const char* text, i32 a, i32 b);
i32 ReportScriptErrorStringInt5(sandbox::Machine& machine, const char* name, u32 object,
                                const char* text, i32 a, i32 b, i32 c, i32 d, i32 e);
i32 ReportScriptErrorHex(sandbox::Machine& machine, const char* name, u32 object, u32 other);
i32 ReportScriptErrorHexHex(sandbox::Machine& machine, const char* name, u32 object, u32 a,
                            u32 b);

// The script arrays' own lines.
i32 ReportNullArray(sandbox::Machine& machine, const char* name);
i32 ReportWrongArrayIndex(sandbox::Machine& machine, i32 index, const char* name);
i32 ReportCannotSortUnits(sandbox::Machine& machine);
