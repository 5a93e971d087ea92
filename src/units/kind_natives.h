// The forwarder behind the natives of one unit kind: the script's object is resolved through
// the handle table and must be of the kind; its method gets the script's arguments in order
// (integers, and objects resolved the same way). A null object or one of another kind
// answers 0 and nothing happens.
#pragma once

#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "objects/generic.h"
#include "objects/unit_method_natives.h"
#include "platform/types.h"
#include "script/builtin_natives.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"

inline constexpr u64 kKindNativeWork = 8;

template <class Method>
struct CKindMethodShape;
template <class K, class R, class... A>
struct CKindMethodShape<R (K::*)(A...)> {
  using Kind = K;
  using Result = R;
  using Arguments = std::tuple<A...>;
};
template <class K, class R, class... A>
struct CKindMethodShape<R (K::*)(A...) const> : CKindMethodShape<R (K::*)(A...)> {};

template <auto Cast, i32 Index, auto Method>
u32 KindNative(sandbox::Machine& machine, std::span<const u32> args) {
  using Shape = CKindMethodShape<decltype(Method)>;
  if (!machine.ChargeBudget(kKindNativeWork)) return 0;
  auto* object = Cast(ResolveUnitHandle(machine, Arg(args, 0), Index));
  if (!object) return 0;
  auto convert = [&]<class T>(std::type_identity<T>, std::size_t i) -> T {
    if constexpr (std::is_same_v<T, CGeneric*>)
      return ResolveUnitHandle(machine, Arg(args, i), Index);
    else
      return T(IntArg(args, i));
  };
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> u32 {
    std::tuple<std::tuple_element_t<I, typename Shape::Arguments>...> values{
        convert(std::type_identity<std::tuple_element_t<I, typename Shape::Arguments>>{}, I + 1)...};
    if constexpr (std::is_void_v<typename Shape::Result>) {
      (object->*Method)(std::get<I>(values)...);
      return 0;
    } else if constexpr (std::is_same_v<typename Shape::Result, CGeneric*>) {
      CGeneric* answer = (object->*Method)(std::get<I>(values)...);
      return answer ? ScriptObjectHandle(machine, answer) : 0;
    } else {
      return u32((object->*Method)(std::get<I>(values)...));
    }
  }(std::make_index_sequence<std::tuple_size_v<typename Shape::Arguments>>{});
}
