// Prototype signatures as runs of consecutive entries that share one signature.
#include "script/script_prototypes.h"

#include <span>

namespace {

using enum ScriptTypeId;

// Stores the signatures run-length coded: neighbouring entries with the same signature share one
// run and its count. RunsOf picks the table for a class and list, and PrototypeCount and
// PrototypeAt walk its runs to turn a position into a signature. Positions start at 0 within each
// table, while the numbers in the margins are those of the whole base chain, so function 2 of a
// mission script is position 0. Everything is constant data, so the references handed out stay
// valid for the whole run of the program.
struct PrototypeRun {
  u8 count = 0;
  PrototypeSignature signature;
};

// Entries 0-1 of every class.
constexpr PrototypeRun kObjectFunctions[] = {
    {2, {kInt, {}}},  // 0 ends an instance, 1 saves or loads its variables
};

// Entries 2-135 of unit and platoon scripts: 3 and 4 attach and detach a script, 5-135 handle
// the order with that command id.
constexpr PrototypeRun kObjectScriptBaseFunctions[] = {
    {5, {kInt, {}}},                                     // 2-6
    {1, {kInt, {kInt, kInt, kInt}}},                     // 7
    {1, {kInt, {kInt}}},                                 // 8
    {1, {kInt, {kInt, kInt, kInt}}},                     // 9
    {1, {kInt, {kCommandableScript}}},                   // 10
    {1, {kInt, {kInt, kInt, kInt}}},                     // 11
    {1, {kInt, {kCommandableScript}}},                   // 12
    {1, {kInt, {}}},                                     // 13
    {1, {kInt, {kInt, kInt, kInt}}},                     // 14
    {1, {kInt, {kCommandableScript}}},                   // 15
    {5, {kInt, {kInt}}},                                 // 16-20
    {1, {kInt, {kCommandableScript}}},                   // 21
    {2, {kInt, {}}},                                     // 22-23
    {1, {kInt, {kInt}}},                                 // 24
    {1, {kInt, {kCommandableScript}}},                   // 25
    {2, {kInt, {}}},                                     // 26-27
    {1, {kInt, {kInt, kInt, kInt, kInt, kInt}}},         // 28
    {10, {kInt, {kInt, kInt, kInt, kInt, kInt, kInt}}},  // 29-38
    {1, {kInt, {kCommandableScript}}},                   // 39
    {1, {kInt, {}}},                                     // 40
    {4, {kInt, {kCommandableScript}}},                   // 41-44
    {3, {kInt, {}}},                                     // 45-47
    {1, {kInt, {kInt}}},                                 // 48
    {3, {kInt, {}}},                                     // 49-51
    {1, {kInt, {kInt, kInt, kInt, kInt}}},               // 52
    {1, {kInt, {kCommandableScript}}},                   // 53
    {3, {kInt, {kInt}}},                                 // 54-56
    {1, {kInt, {}}},                                     // 57
    {2, {kInt, {kUnitCommandScript}}},                   // 58-59
    {12, {kInt, {}}},                                    // 60-71
    {10, {kInt, {kInt}}},                                // 72-81
    {10, {kInt, {kCommandableScript}}},                  // 82-91
    {10, {kInt, {kInt, kInt, kInt}}},                    // 92-101
    {30, {kInt, {kInt, kInt, kInt, kInt, kInt, kInt}}},  // 102-131
    {3, {kInt, {}}},                                     // 132-134
    {1, {kInt, {kInt}}},                                 // 135
};

// Events 0-13 of unit scripts; 13 answers the object the script stands for.
constexpr PrototypeRun kCommandableEvents[] = {
    {3, {kInt, {}}},                    // 0-2
    {1, {kInt, {kCommandableScript}}},  // 3
    {3, {kInt, {kInt}}},                // 4-6
    {1, {kInt, {}}},                    // 7
    {1, {kInt, {kInt}}},                // 8
    {4, {kInt, {}}},                    // 9-12
    {1, {kCommandableScript, {}}},      // 13
};

// The single entry is position 0 here but carries number 2, because the two entries of
// kObjectFunctions come before it.
constexpr PrototypeRun kPlayerFunctions[] = {
    {1, {kInt, {}}},  // 2
};

// 2 creates a game-type instance, 3 ends the mission host, 4-9 set a game type's options.
constexpr PrototypeRun kMissionFunctions[] = {
    {2, {kInt, {}}},      // 2-3
    {6, {kInt, {kInt}}},  // 4-9
};

// Numbering starts at 0, as kObject declares no events. The order is the numbering: an entry put
// in the middle would shift the number of each one after it.
constexpr PrototypeRun kMissionEvents[] = {
    {8, {kVoid, {}}},                                   // 0-7 timers
    {3, {kInt, {}}},                                    // 8-10 asked before a game starts
    {1, {kInt, {kInt, kPlayerScript}}},                 // 11
    {2, {kVoid, {kCommandableScript}}},                 // 12-13 unit, building added
    {2, {kVoid, {kCommandableScript, kPlayerScript}}},  // 14-15 unit, building removed
    {2, {kVoid, {}}},                                   // 16 level removed, 17 script started
    {8, {kInt, {kInt, kInt, kInt, kInt}}},              // 18-25 user events 0-7
};

// 2 runs on a fresh instance, 3 starts, 4 takes the start value.
constexpr PrototypeRun kCampaignFunctions[] = {
    {2, {kInt, {}}},      // 2-3
    {1, {kInt, {kInt}}},  // 4
};

// The first four entries take one, two, two and three integers, so they need three runs; the
// timers and user events follow as two blocks of eight.
constexpr PrototypeRun kCampaignEvents[] = {
    {1, {kVoid, {kInt}}},                   // 0
    {2, {kVoid, {kInt, kInt}}},             // 1-2
    {1, {kVoid, {kInt, kInt, kInt}}},       // 3
    {8, {kVoid, {}}},                       // 4-11 timers
    {8, {kInt, {kInt, kInt, kInt, kInt}}},  // 12-19 user events 0-7
};

// Maps a class and list to its own table only, without the base chain. A class that declares
// nothing in the list gets an empty span, which makes PrototypeCount return 0 and PrototypeAt
// return kNoSignature.
std::span<const PrototypeRun> RunsOf(ScriptTypeId owner, PrototypeList list) {
  const bool events = list == PrototypeList::kEvents;
  switch (owner) {
    case kObject: return events ? std::span<const PrototypeRun>() : kObjectFunctions;
    case kObjectScriptBase:
      return events ? std::span<const PrototypeRun>() : kObjectScriptBaseFunctions;
    case kCommandableScript: return events ? kCommandableEvents : std::span<const PrototypeRun>();
    case kPlayerScript: return events ? std::span<const PrototypeRun>() : kPlayerFunctions;
    case kMissionScript:
      // One side is made a span explicitly because the two arrays differ in length: left as they
      // are, both would decay to plain pointers and lose the lengths that the span needs.
      return events ? std::span<const PrototypeRun>(kMissionEvents) : kMissionFunctions;
    case kCampaignScript:
      return events ? std::span<const PrototypeRun>(kCampaignEvents) : kCampaignFunctions;
    default: return {};
  }
}

// PrototypeAt returns a reference, so its answer for a position past the end needs an object with
// static lifetime.
constexpr PrototypeSignature kNoSignature = {kNoType, {}};

// Adds up the entries, not the runs, at compile time; the array's length is deduced, so the checks
// below need no size.
template <std::size_t N>
constexpr i32 Entries(const PrototypeRun (&runs)[N]) {
  i32 count = 0;
  for (const PrototypeRun& run : runs) count += run.count;
  return count;
}

// Numbers 2 to 135 make 135 - 2 + 1 = 134 entries, so a wrong count in a run stops the build
// instead of shifting the later numbers.
static_assert(Entries(kObjectScriptBaseFunctions) == 134);
static_assert(Entries(kCommandableEvents) == 14);
// Functions 2 to 9 make 8 entries and events 0 to 25 make 26.
static_assert(Entries(kMissionFunctions) == 8 && Entries(kMissionEvents) == 26);
static_assert(Entries(kCampaignFunctions) == 3 && Entries(kCampaignEvents) == 20);

}  // namespace

// Counts up to the first kNoType, so arguments must be filled from the front without gaps.
// Arguments left out of a table entry are zero-initialised, which relies on kNoType being the
// enum's zero value. A signature with all six used has no end mark and stops at the array bound.
i32 PrototypeSignature::ArgumentCount() const {
  i32 count = 0;
  while (count < kMaxPrototypeArguments && arguments[count] != kNoType) ++count;
  return count;
}

i32 PrototypeCount(ScriptTypeId owner, PrototypeList list) {
  i32 count = 0;
  for (const PrototypeRun& run : RunsOf(owner, list)) count += run.count;
  return count;
}

// Each run that lies wholly before the position is subtracted from it. For position 3 of the
// mission functions the first run holds 2, which leaves 1; that is below the 6 of the second run,
// so the answer is its signature with one integer, for the function numbered 5.
const PrototypeSignature& PrototypeAt(ScriptTypeId owner, PrototypeList list, i32 position) {
  for (const PrototypeRun& run : RunsOf(owner, list)) {
    if (position < run.count) return run.signature;
    position -= run.count;
  }
  return kNoSignature;
}
