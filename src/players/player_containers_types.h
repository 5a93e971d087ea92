// The player's records kept per object type: count limits, standing orders and the cache of
// which commands a record's unit script offers. All three are sorted by their first field.
#pragma once

#include "platform/types.h"
#include "players/player_containers.h"

// A type key: the record id with its index half cleared, shared by every record of a group.
constexpr u32 TypeKeyOf(i32 recordId) { return u32(recordId) & 0xFFFF0000u; }

// A limit on the number of objects of one type.
struct CTypeCountLimit {
  static constexpr u32 kMinStreamBytes = 12;
  static constexpr const char* kStreamName = "type count limits";

  u32 Key() const { return typeKey; }
  void SetKey(u32 key) { typeKey = key; }
  template <class Io>
  void Fields(Io& io) {
    io.Record(typeKey);
    io.Value(limit);
    io.Value(count);
  }

  u32 typeKey = 0;
  i32 limit = 0;
  i32 count = 0;
};

// One standing order: a command and its value; a new one is the default command 2.
struct CStandingOrder {
  static constexpr u32 kMinStreamBytes = 8;
  static constexpr const char* kStreamName = "standing order pairs";

  template <class Io>
  void Fields(Io& io) {
    io.Value(commandId);
    io.Value(value);
  }

  u32 commandId = 2;
  u32 value = 0;
};
using CStandingOrderArray = CRecordArray<CStandingOrder>;

// The standing orders for one object type; removed with its last pair.
struct CStandingOrderSet {
  static constexpr u32 kMinStreamBytes = 12;
  static constexpr const char* kStreamName = "standing order sets";

  u32 Key() const { return typeKey; }
  void SetKey(u32 key) { typeKey = key; }
  template <class Io>
  void Fields(Io& io) {
    io.Record(typeKey);
    io.Embedded(orders);
  }

  u32 typeKey = 0;
  CStandingOrderArray orders{};
};

// Whether the unit script of one record offers commands 13 and 54.
struct CScriptCommandInfo {
  static constexpr u32 kMinStreamBytes = 12;
  static constexpr const char* kStreamName = "script command answers";

  u32 Key() const { return u32(recordId); }
  void SetKey(u32 key) { recordId = i32(key); }
  template <class Io>
  void Fields(Io& io) {
    io.Record(recordId);
    io.Value(offersCommand13);
    io.Value(offersCommand54);
  }

  i32 recordId = -1;
  u32 offersCommand13 = 0;
  u32 offersCommand54 = 0;
};

using CTypeCountLimitArray = CSortedRecordArray<CTypeCountLimit>;
using CStandingOrderSetArray = CSortedRecordArray<CStandingOrderSet>;
using CScriptCommandInfoArray = CSortedRecordArray<CScriptCommandInfo>;
