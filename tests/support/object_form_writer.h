// Builders of the stream forms of game objects from their field tables, byte by byte, for
// expected-bytes tests: the object reference of the object archive stream, the object base,
// the order, the root game object and the map object. They share no code with the engine's writers.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

// Object reference: null is token 0; a first reference is the token, the class id and the object's
// own data; a later reference is the token alone. Tokens are the writer's choice (non-zero).
std::vector<u8> NullReference();
std::vector<u8> FirstReference(u32 token, u32 classId, const std::vector<u8>& data);
std::vector<u8> LaterReference(u32 token);

// A record reference is the record's name as a narrow string (u32 byte count and
// the bytes); no record (-1) is the empty name.
void PutRecordReference(std::vector<u8>& out, const std::string& recordName);

// CObjectBase's part, u32 flags then u32 reference count.
struct ObjectBaseForm {
  u32 flags = 0;
  u32 referenceCount = 1;
};
std::vector<u8> BuildObjectBaseData(const ObjectBaseForm& base);

// The order, after the object base.
struct OrderForm {
  ObjectBaseForm base;
  u16 command = 2;
  u8 firstPoint[3] = {};
  u8 secondPoint[3] = {};
  u32 parameter = 0;
  std::string firstRecord;   // empty: -1
  std::string secondRecord;  // empty: -1
  u32 playerValues[4] = {};  // command 287 only, in place of the points through the first record
  std::vector<u8> target = NullReference();
};
std::vector<u8> BuildOrderData(const OrderForm& order);

// CGeneric::Save's ten steps.
struct GenericForm {
  ObjectBaseForm base;
  std::string record;
  u8 variant = 4;
  u8 flagByte = 0;
  u32 flagTick = 0;
  u16 x = 0, y = 0, z = 0;
  u8 angles[3] = {};
  std::vector<u8> container = NullReference();
  u16 animationFrame = 0;
  u16 further[3] = {};
  u8 byteValue = 0xFF;
};
std::vector<u8> BuildGenericData(const GenericForm& generic);

// The map object, after the CGeneric part.
struct MapObjectForm {
  GenericForm generic;
  u16 hitPoints = 0;
  u16 maxHitPoints = 0;
  std::vector<u8> attachments[3] = {NullReference(), NullReference(), NullReference()};
  u32 visitStamps[2] = {};
  u8 mapFlags = 0;
  u16 visibleMask = 0xFFFF;
  u32 lastDamageEffectTick = 0;
  u8 coverLevel = 0;
};
std::vector<u8> BuildMapObjectData(const MapObjectForm& object);

// The block attachment: the object base, its cell's position and its owner.
struct AttachmentForm {
  ObjectBaseForm base;
  u16 x = 0, y = 0, z = 0;
  std::vector<u8> owner = NullReference();
};
std::vector<u8> BuildAttachmentData(const AttachmentForm& attachment);

}  // namespace testing_support
