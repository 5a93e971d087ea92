// Translation keys that scripts make up. The table keeps a key nobody translated, with its own
// text, for as long as the program runs; so each key a script adds is charged to that script's
// host memory account, which bounds them, and leaves the table when its instance goes.
#pragma once

#include "platform/types.h"

namespace sandbox {
class Machine;
}

// Before a script's key is looked up: true when the key has a text already or the calling
// script's account paid for storing it (the key is then the account's); false, with the
// running call faulting once the native returns, when the account cannot pay.
bool AdmitScriptTextKey(sandbox::Machine& machine, const char* key);
// Takes the keys the account stored out of the table and gives their memory back.
void ForgetScriptTextKeys(sandbox::Machine& machine, u32 account);
// How many keys the account holds (tests).
i32 CountScriptTextKeys(u32 account);
