// The registration sequence. Each class constructs its natives in row order (each takes the
// next native index), then gets its base, then adds its natives to its list in reverse; the
// prototypes are constructed between the natives where the classes declare them.
#include "script/native_registration.h"

#include "script/native_descriptor.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_prototypes.h"
#include "script/script_types.h"

namespace {

using enum ScriptTypeId;

// Descriptors in construction order, waiting to be added to their class.
class Batch {
 public:
  Batch() = default;
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  void Append(CNativeFunction* descriptor) { items.Add(descriptor); }
  i32 Size() const { return items.GetSize(); }
  CNativeFunction* operator[](i32 index) const { return items[index]; }

 private:
  // Plain pointers: the batch neither takes nor drops a reference on the descriptors it holds.
  CGrowArray<CNativeFunction*, CNoStreamTraits<CNativeFunction*>> items;
};

// One run of the start-up sequence. Run creates the basic types and classes first, because
// signatures, bases and array elements are looked up through Type, which hands back null for an id
// not created yet. The Register methods then work through the table in ascending index order. The
// first one to find a row out of place returns false, and the steps chained after it are skipped.
class Registration {
 public:
  bool Run();

 private:
  CScriptType* Type(ScriptTypeId id) const { return types[std::size_t(id)]; }

  // Natives first..last, which must all belong to owner and come next in the table.
  bool ConstructNatives(ScriptTypeId owner, i32 first, i32 last, Batch& batch);
  // Positions last..first of owner's list, so that adding them in reverse restores the order.
  void ConstructPrototypes(ScriptTypeId owner, PrototypeList list, i32 first, i32 last,
                           Batch& batch);
  static void AddNatives(CScriptType* type, const Batch& batch);
  static void AddPrototypes(CScriptType* type, PrototypeList list, const Batch& batch);
  // The common shape: natives, base, natives added in reverse.
  bool RegisterClass(ScriptTypeId owner, i32 first, i32 last, ScriptTypeId base);

  bool RegisterUnitNatives();
  bool RegisterPlatoonNatives();
  bool RegisterPlayerNatives();
  bool RegisterMissionNatives();
  bool RegisterCampaignNatives();
  bool RegisterArrayNatives();
  void SetClassIndices();
  void FillRegistry();

  // Indexed by ScriptTypeId. The kNoType entry stays null, so a row whose result is kNoType gives
  // its descriptor a null return type, and with it no recorded arguments.
  CScriptType* types[std::size_t(kCount)] = {};
  // Cleared by ConstructNatives at the first row out of place and not set again during the run.
  bool rowsAgree = true;
};

bool Registration::ConstructNatives(ScriptTypeId owner, i32 first, i32 last, Batch& batch) {
  const std::span<const NativeRow> rows = NativeRows();
  for (i32 index = first; index <= last; ++index) {
    const NativeRow& row = rows[std::size_t(index)];
    // The constructor below appends to NativeTable, so the table must hold exactly index entries
    // beforehand for the native to land on its own row. Native 14, for example, needs entries 0 to
    // 13 in place and nothing more.
    if (row.owner != owner || NativeTable.GetSize() != index) return rowsAgree = false;
    // Only the first count entries are filled, and the span handed to the constructor ends there.
    CScriptType* arguments[kMaxNativeArguments];
    const i32 count = row.ArgumentCount();
    for (i32 i = 0; i < count; ++i) arguments[i] = Type(row.arguments[i]);
    const u32 staticFlag = row.IsStatic() ? 1 : 0;
    const u32 variableFlag = (row.flags & kNativeVariable) ? 1 : 0;
    auto* descriptor =
        new CNativeFunction(UnbuiltNativeBody(index), staticFlag, variableFlag, "",
                            Type(row.result), std::span(arguments, std::size_t(count)));
    if (row.flags & kNativeMarked) descriptor->Mark();
    batch.Append(descriptor);
  }
  return true;
}

void Registration::ConstructPrototypes(ScriptTypeId owner, PrototypeList list, i32 first, i32 last,
                                       Batch& batch) {
  // Counts down because AddPrototypes walks the batch from its end. For positions 0 to 13, 13 is
  // constructed first and 0 last, so 0 is the first to be added to the class.
  for (i32 position = last; position >= first; --position) {
    const PrototypeSignature& signature = PrototypeAt(owner, list, position);
    CScriptType* arguments[kMaxPrototypeArguments];
    const i32 count = signature.ArgumentCount();
    for (i32 i = 0; i < count; ++i) arguments[i] = Type(signature.arguments[i]);
    const std::span<CScriptType* const> argumentTypes(arguments, std::size_t(count));
    if (list == PrototypeList::kEvents) {
      batch.Append(new CScriptEventPrototype("", Type(signature.result), argumentTypes));
    } else {
      batch.Append(new CScriptFunctionPrototype("", Type(signature.result), argumentTypes));
    }
  }
}

void Registration::AddNatives(CScriptType* type, const Batch& batch) {
  // Natives are constructed in ascending order, so the class receives the highest index first: 17,
  // 16, 15, 14 for the range 14 to 17. The native indices are already fixed by then and do not
  // depend on this order.
  for (i32 i = batch.Size() - 1; i >= 0; --i) type->AddNative(batch[i]);
}

void Registration::AddPrototypes(CScriptType* type, PrototypeList list, const Batch& batch) {
  for (i32 i = batch.Size() - 1; i >= 0; --i) {
    if (list == PrototypeList::kEvents) {
      type->AddEventPrototype(batch[i]);
    } else {
      type->AddFunctionPrototype(batch[i]);
    }
  }
}

bool Registration::RegisterClass(ScriptTypeId owner, i32 first, i32 last, ScriptTypeId base) {
  Batch natives;
  // A failure leaves before the base is set or any native is added to the class.
  if (!ConstructNatives(owner, first, last, natives)) return false;
  Type(owner)->SetBase(Type(base));
  AddNatives(Type(owner), natives);
  return true;
}

bool Registration::RegisterUnitNatives() {
  Batch objectFunctions, objectNatives;
  // Prototypes take no table entry, so constructing these two first still leaves native 0 as the
  // first index handed out.
  ConstructPrototypes(kObject, PrototypeList::kFunctions, 0, 1, objectFunctions);
  if (!ConstructNatives(kObject, 0, 13, objectNatives)) return false;
  AddNatives(Type(kObject), objectNatives);
  AddPrototypes(Type(kObject), PrototypeList::kFunctions, objectFunctions);

  Batch baseNatives, baseFunctions;
  if (!ConstructNatives(kObjectScriptBase, 14, 17, baseNatives)) return false;
  ConstructPrototypes(kObjectScriptBase, PrototypeList::kFunctions, 0, 133, baseFunctions);
  Type(kObjectScriptBase)->SetBase(Type(kObject));
  AddNatives(Type(kObjectScriptBase), baseNatives);
  AddPrototypes(Type(kObjectScriptBase), PrototypeList::kFunctions, baseFunctions);

  Batch commandNatives, commandEvents, commandReferences;
  if (!ConstructNatives(kCommandableScript, 18, 169, commandNatives)) return false;
  ConstructPrototypes(kCommandableScript, PrototypeList::kEvents, 0, 13, commandEvents);
  // The 14 event prototypes constructed since native 169 added nothing to NativeTable, so its size
  // is still 170 here. These three form a batch of their own because they are added to the class
  // apart from 18 to 169.
  if (!ConstructNatives(kCommandableScript, 170, 172, commandReferences)) return false;
  Type(kCommandableScript)->SetBase(Type(kObjectScriptBase));
  // Groups go in from the last constructed to the first: natives 172 to 170, then the events, then
  // natives 169 to 18.
  AddNatives(Type(kCommandableScript), commandReferences);
  AddPrototypes(Type(kCommandableScript), PrototypeList::kEvents, commandEvents);
  AddNatives(Type(kCommandableScript), commandNatives);

  // The ranges join without a gap from 173 to 350. && evaluates from left to right, so the order
  // of the calls is the index order; swapping two of them makes the size check in ConstructNatives
  // fail.
  return RegisterClass(kUnitScript, 173, 200, kCommandableScript) &&
         RegisterClass(kPlainUnitScript, 201, 203, kUnitScript) &&
         RegisterClass(kMinelayerScript, 204, 227, kUnitScript) &&
         RegisterClass(kUnit4500101Script, 228, 240, kUnitScript) &&
         RegisterClass(kUnitD00101Script, 241, 266, kUnitScript) &&
         RegisterClass(kUnit1500101Script, 267, 289, kUnitScript) &&
         RegisterClass(kUnit8500101Script, 290, 296, kUnitScript) &&
         RegisterClass(kUnit10500101Script, 297, 299, kUnitScript) &&
         RegisterClass(kHumanSquadScript, 300, 328, kUnitScript) &&
         RegisterClass(kUnit40500101Script, 329, 350, kUnitScript);
}

bool Registration::RegisterPlatoonNatives() {
  return RegisterClass(kPlatoonScript, 351, 512, kObjectScriptBase);
}

bool Registration::RegisterPlayerNatives() {
  Batch natives, functions;
  // Starts at 550 because Run registers 513 to 549, the game script base and the human handle,
  // between the platoon and the player.
  if (!ConstructNatives(kPlayerScript, 550, 1358, natives)) return false;
  ConstructPrototypes(kPlayerScript, PrototypeList::kFunctions, 0, 0, functions);
  Type(kPlayerScript)->SetBase(Type(kObject));
  AddPrototypes(Type(kPlayerScript), PrototypeList::kFunctions, functions);
  AddNatives(Type(kPlayerScript), natives);
  return true;
}

// Mission and campaign scripts construct their user events first and their own last native
// after the other prototypes; every group is added in reverse, the last constructed first.
bool Registration::RegisterMissionNatives() {
  Batch userEvents, natives, events, functions, last;
  // Positions 18 to 25 are constructed ahead of 0 to 17 and are added last, after the natives.
  ConstructPrototypes(kMissionScript, PrototypeList::kEvents, 18, 25, userEvents);
  if (!ConstructNatives(kMissionScript, 1359, 2316, natives)) return false;
  ConstructPrototypes(kMissionScript, PrototypeList::kEvents, 0, 17, events);
  ConstructPrototypes(kMissionScript, PrototypeList::kFunctions, 0, 7, functions);
  // A batch of one. The prototypes before it used no index, so native 2317 directly follows 2316,
  // yet it can be added to the class ahead of everything else.
  if (!ConstructNatives(kMissionScript, 2317, 2317, last)) return false;
  CScriptType* mission = Type(kMissionScript);
  mission->SetBase(Type(kGameScriptBase));
  AddNatives(mission, last);
  AddPrototypes(mission, PrototypeList::kFunctions, functions);
  AddPrototypes(mission, PrototypeList::kEvents, events);
  AddNatives(mission, natives);
  AddPrototypes(mission, PrototypeList::kEvents, userEvents);
  return true;
}

// The same sequence as for the mission script with its own ranges: events 12 to 19, natives 2318
// to 2494, events 0 to 11, functions 0 to 2, then native 2495. A change to the order in one of the
// two methods does not carry over to the other.
bool Registration::RegisterCampaignNatives() {
  Batch userEvents, natives, events, functions, last;
  ConstructPrototypes(kCampaignScript, PrototypeList::kEvents, 12, 19, userEvents);
  if (!ConstructNatives(kCampaignScript, 2318, 2494, natives)) return false;
  ConstructPrototypes(kCampaignScript, PrototypeList::kEvents, 0, 11, events);
  ConstructPrototypes(kCampaignScript, PrototypeList::kFunctions, 0, 2, functions);
  if (!ConstructNatives(kCampaignScript, 2495, 2495, last)) return false;
  CScriptType* campaign = Type(kCampaignScript);
  campaign->SetBase(Type(kGameScriptBase));
  AddNatives(campaign, last);
  AddPrototypes(campaign, PrototypeList::kFunctions, functions);
  AddPrototypes(campaign, PrototypeList::kEvents, events);
  AddNatives(campaign, natives);
  AddPrototypes(campaign, PrototypeList::kEvents, userEvents);
  return true;
}

bool Registration::RegisterArrayNatives() {
  struct ArrayType {
    ScriptTypeId array;
    ScriptTypeId element;
    // The first of the 18 natives each array type owns. 2770 + 17 = 2787, so the next type starts
    // at 2788, and the last one ends at 2860 + 17 = 2877, the final index of the table.
    i32 first;
  };
  static constexpr ArrayType kArrays[] = {
      {kIntArray, kInt, 2770},
      {kCommandableArray, kCommandableScript, 2788},
      {kUnitHandleArray, kUnitHandle, 2806},
      {kUnitCommandArray, kUnitCommandScript, 2824},
      {kPlatoonArray, kPlatoonScript, 2842},
      {kHumanHandleArray, kHumanHandle, 2860},
  };
  for (const ArrayType& entry : kArrays) {
    // Array types are created here and not in Run's loop, since each needs its element type to
    // exist already.
    types[std::size_t(entry.array)] =
        new CScriptType(kScriptKindArray, Type(entry.element), ScriptTypeName(entry.array));
    if (!RegisterClass(entry.array, entry.first, entry.first + 17, kObject)) return false;
  }
  // Runs only after all six array types are complete, and before FillRegistry, so the arrays
  // precede the classes in the registry. The registry's reference is added before the one from
  // construction is dropped; the other way round the type could be freed in between.
  for (const ArrayType& entry : kArrays) {
    CScriptType* type = Type(entry.array);
    ScriptTypeRegistry.Add(CRefPtr<CScriptType>(type));
    type->Release();
  }
  return true;
}

void Registration::SetClassIndices() {
  // The position in this list becomes the class index: kUnitHandle gets 0, kMinelayerScript 3 and
  // kCampaignScript2 17. The order differs from that of ScriptTypeId, so moving an entry renumbers
  // classes. kObject, the two script bases, kHumanHandle and the arrays get no index here.
  static constexpr ScriptTypeId kByIndex[] = {
      kUnitHandle,        kCommandableScript,  kUnitScript,        kMinelayerScript,
      kUnit4500101Script, kUnitD00101Script,   kUnit1500101Script, kPlainUnitScript,
      kUnit8500101Script, kUnit10500101Script, kHumanSquadScript,  kUnit40500101Script,
      kPlatoonScript,     kCampaignScript,     kPlayerScript,      kMissionScript,
      kUnitCommandScript, kCampaignScript2,
  };
  for (std::size_t i = 0; i < std::size(kByIndex); ++i) Type(kByIndex[i])->SetClassIndex(i32(i));
}

void Registration::FillRegistry() {
  // The registry order of the 19 classes, which differs from both the class index order and the
  // enum. kObject, kGameScriptBase and kObjectScriptBase are left out; they are tied to the listed
  // classes as their bases.
  static constexpr ScriptTypeId kRegistryClasses[] = {
      kCommandableScript,  kUnitHandle,        kPlatoonScript,      kCampaignScript,
      kMissionScript,      kPlayerScript,      kMinelayerScript,    kUnitD00101Script,
      kPlainUnitScript,    kUnitScript,        kUnit4500101Script,  kUnit1500101Script,
      kUnitCommandScript,  kUnit8500101Script, kUnit10500101Script, kHumanSquadScript,
      kUnit40500101Script, kCampaignScript2,   kHumanHandle,
  };
  for (ScriptTypeId id : kRegistryClasses) {
    ScriptTypeRegistry.Add(CRefPtr<CScriptType>(Type(id)));
  }
}

bool Registration::Run() {
  types[std::size_t(kInt)] = new CScriptType(kScriptKindInt);
  // The global takes over the reference from construction, which is why int and string have no
  // Release at the end of this method.
  ScriptIntType.Attach(Type(kInt));
  types[std::size_t(kString)] = new CScriptType(kScriptKindString);
  ScriptStringType.Attach(Type(kString));
  types[std::size_t(kVoid)] = new CScriptType(kScriptKindVoid);
  types[std::size_t(kObject)] = new CScriptType(ScriptTypeName(kObject), kScriptKindClass);
  // Relies on the class ids being contiguous in ScriptTypeId, from kCommandableScript (5) to
  // kHumanHandle (25). The Release loop below covers the same range, so a class added between the
  // two is both created and released.
  for (auto id = u8(kCommandableScript); id <= u8(kHumanHandle); ++id) {
    types[id] = new CScriptType(ScriptTypeName(ScriptTypeId(id)), kScriptKindClass);
  }

  // Together these calls cover indices 0 to 2769 in ascending order, and the arrays take the
  // remaining 2770 to 2877. The order of the operands therefore is the order of the table.
  const bool built = RegisterUnitNatives() && RegisterPlatoonNatives() &&
                     RegisterClass(kGameScriptBase, 513, 542, kObject) &&
                     RegisterClass(kHumanHandle, 543, 549, kObject) && RegisterPlayerNatives() &&
                     RegisterMissionNatives() && RegisterCampaignNatives() &&
                     RegisterClass(kUnitHandle, 2496, 2639, kCommandableScript) &&
                     RegisterClass(kUnitCommandScript, 2640, 2769, kCommandableScript);
  // This class owns no natives, so it only needs its base.
  Type(kCampaignScript2)->SetBase(Type(kCampaignScript));
  const bool arrays = built && RegisterArrayNatives();
  SetClassIndices();
  FillRegistry();

  // Drops the references from construction, which must come after FillRegistry has taken the
  // registry's own.
  Type(kVoid)->Release();
  Type(kObject)->Release();
  for (auto id = u8(kCommandableScript); id <= u8(kHumanHandle); ++id) types[id]->Release();
  // The size check covers the end of the table: each range can agree with its rows and still leave
  // the table short if a range is dropped from the end.
  return arrays && rowsAgree && NativeTable.GetSize() == kNativeCount;
}

}  // namespace

// The registry is the sign of a built table because NativeTable keeps its entries after
// ReleaseNativeTable and so cannot tell the two states apart.
bool IsNativeTableBuilt() { return ScriptTypeRegistry.GetSize() > 0; }

bool BuildNativeTable() {
  if (IsNativeTableBuilt()) return true;
  // Removes the entries an earlier build left behind. Without this, ConstructNatives would find
  // 2878 entries instead of 0 at its first row and fail.
  NativeTable.SetSize(0, -1, true);
  Registration registration;
  return registration.Run();
}

// With the registry empty, IsNativeTableBuilt answers false and the next BuildNativeTable runs the
// whole sequence again.
void ReleaseNativeTable() { ScriptTypeRegistry.UnlinkAll(); }
