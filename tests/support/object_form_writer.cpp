// The object stream forms laid out from their field tables.
#include "support/object_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

// Builds object forms as flat byte vectors, each larger form starting with the bytes of the one it
// extends: the base opens orders, generics and attachments, and a generic opens the map object.
// References are serialised beforehand by the caller, who also picks the tokens; nothing here
// tracks which objects were already written.
void PutBase(std::vector<u8>& out, const ObjectBaseForm& base) {
  PutU32(out, base.flags);
  PutU32(out, base.referenceCount);
}

}  // namespace

std::vector<u8> NullReference() { return U32Bytes({0}); }

// No length stands between the class id and the data, so a wrong size in data shifts everything
// that follows.
std::vector<u8> FirstReference(u32 token, u32 classId, const std::vector<u8>& data) {
  std::vector<u8> out = U32Bytes({token, classId});
  PutBytes(out, data);
  return out;
}

// The token must repeat the one given to FirstReference for the same object.
std::vector<u8> LaterReference(u32 token) { return U32Bytes({token}); }

// No terminator is written: "Tank" takes 4 + 4 bytes, and an empty name just the four zero bytes
// of its count.
void PutRecordReference(std::vector<u8>& out, const std::string& recordName) {
  PutU32(out, u32(recordName.size()));
  out.insert(out.end(), recordName.begin(), recordName.end());
}

std::vector<u8> BuildObjectBaseData(const ObjectBaseForm& base) {
  std::vector<u8> out;
  PutBase(out, base);
  return out;
}

std::vector<u8> BuildOrderData(const OrderForm& order) {
  std::vector<u8> out;
  PutBase(out, order.base);
  PutU16(out, order.command);
  // The command goes out first because it decides the layout: 287 puts 16 bytes of player values
  // where other commands have points, parameter and both record names. With the other defaults
  // that makes 30 bytes instead of 32.
  if (order.command == 287) {
    for (u32 value : order.playerValues) PutU32(out, value);
  } else {
    out.insert(out.end(), order.firstPoint, order.firstPoint + 3);
    out.insert(out.end(), order.secondPoint, order.secondPoint + 3);
    PutU32(out, order.parameter);
    PutRecordReference(out, order.firstRecord);
    PutRecordReference(out, order.secondRecord);
  }
  PutBytes(out, order.target);
  return out;
}

// 40 bytes by default; a record name or a non-null container lengthens the form and moves every
// later field.
std::vector<u8> BuildGenericData(const GenericForm& generic) {
  std::vector<u8> out;
  PutBase(out, generic.base);                        // 1
  PutRecordReference(out, generic.record);           // 2
  out.push_back(generic.variant);                    // 3
  out.push_back(generic.flagByte);                   // 4
  PutU32(out, generic.flagTick);                     // 5
  PutU16(out, generic.x);                            // 6
  PutU16(out, generic.y);
  PutU16(out, generic.z);
  out.insert(out.end(), generic.angles, generic.angles + 3);  // 7
  PutBytes(out, generic.container);                    // 8
  PutU16(out, generic.animationFrame);               // 9
  for (u16 value : generic.further) PutU16(out, value);
  out.push_back(generic.byteValue);                  // 10
  return out;
}

std::vector<u8> BuildMapObjectData(const MapObjectForm& object) {
  std::vector<u8> out = BuildGenericData(object.generic);
  PutU16(out, object.hitPoints);
  PutU16(out, object.maxHitPoints);
  // All three slots are written without a count, a null one as four zero bytes, so the default map
  // object adds 32 bytes to the generic's 40.
  for (const std::vector<u8>& attachment : object.attachments) PutBytes(out, attachment);
  PutU32(out, object.visitStamps[0]);
  PutU32(out, object.visitStamps[1]);
  out.push_back(object.mapFlags);
  PutU16(out, object.visibleMask);
  PutU32(out, object.lastDamageEffectTick);
  out.push_back(object.coverLevel);
  return out;
}

// The owner comes last, after 8 base bytes and 6 of position.
std::vector<u8> BuildAttachmentData(const AttachmentForm& attachment) {
  std::vector<u8> out;
  PutBase(out, attachment.base);
  PutU16(out, attachment.x);
  PutU16(out, attachment.y);
  PutU16(out, attachment.z);
  PutBytes(out, attachment.owner);
  return out;
}

}  // namespace testing_support
