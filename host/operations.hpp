#pragma once
// Host operations as data: their names, argument kinds and a dispatcher, so that scenes stored
// as lists of calls run through the same interfaces as the stages' own calls.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "host/contract.hpp"
#include "host/operation_list.hpp"

namespace ss {

enum class Op : std::uint8_t {
#define SS_OP_ENUMERATOR(iface, op, name, answer, params) op,
    SS_HOST_OPERATIONS(SS_OP_ENUMERATOR)
#undef SS_OP_ENUMERATOR
};

// Names an operation at compile time, so our host can keep one overload per operation.
template <Op O>
struct OpTag {};

template <class T>
constexpr char argKind() {
    if constexpr (std::is_same_v<T, std::string_view>) return 's';
    else if constexpr (std::is_same_v<T, double>) return 'n';
    else {
        static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::int64_t>,
                      "a host operation takes int, std::int64_t, double or std::string_view");
        return 'i';
    }
}

// What an operation list line's answer and parameter types make of the operation.
template <class F>
struct OpSignature;
template <class R, class... P>
struct OpSignature<R(P...)> {
    static_assert(std::is_void_v<R> || std::is_same_v<R, int>, "a host operation answers int or nothing");
    static constexpr char kinds[sizeof...(P) + 1] = {argKind<P>()..., '\0'};
    static constexpr std::string_view sig{kinds, sizeof...(P)};
    static constexpr bool answers = !std::is_void_v<R>;
};

// One argument of an operation as the operation list gives it. A bounded argument takes only
// values from lo to hi (a scene file's call is refused outside them).
struct ArgSpec {
    std::string_view name;
    bool bounded = false;
    double lo = 0;
    double hi = 0;
};

struct OpInfo {
    Op op;
    std::string_view iface;  // "Script", "NPC" or "Game"
    std::string_view name;
    // One letter per argument: 'i' integer, 'n' any number, 's' string.
    std::string_view sig;
    bool answers;  // the operation returns an integer to the script
    std::span<const ArgSpec> args;
    std::string_view answerText;  // what it answers; "" for an operation that answers nothing
    std::string_view reliedOn;    // what the stages and scenes rely on it for
};

namespace detail {
#define SS_OP_SPEC(type, name, ...) ArgSpec{#name __VA_OPT__(, true, __VA_ARGS__)}
#define SS_OP_ARG_SPECS(iface, op, name, answer, args, said, relied) \
    inline constexpr std::array<ArgSpec, SS_OP_COUNT args> kArgsOf##op{{SS_OP_EACH(SS_OP_SPEC, args)}};
SS_HOST_OPERATION_ROWS(SS_OP_ARG_SPECS)
#undef SS_OP_ARG_SPECS
#undef SS_OP_SPEC
}  // namespace detail

// Indexed by Op.
inline constexpr OpInfo kOperations[] = {
#define SS_OP_INFO(iface, op, name, answer, args, said, relied)                                               \
    OpInfo{Op::op,          #iface, #name, OpSignature<answer SS_OP_TYPES(args)>::sig, OpSignature<answer SS_OP_TYPES(args)>::answers, \
           detail::kArgsOf##op, said, relied},
    SS_HOST_OPERATION_ROWS(SS_OP_INFO)
#undef SS_OP_INFO
};

std::span<const OpInfo> operations();
constexpr const OpInfo& info(Op op) { return kOperations[static_cast<std::size_t>(op)]; }
// An operation's argument by name, for a stage-file key that passes it and takes its range from
// the list; a name the operation lacks does not build where a constant is asked for.
constexpr const ArgSpec& argOf(Op op, std::string_view name) {
    for (const ArgSpec& a : info(op).args)
        if (a.name == name) return a;
    throw "no such argument";
}
// Every form of the interface's operation of that name (several for an overloaded one, by
// argument count); empty when it has none.
std::span<const OpInfo> findOp(std::string_view iface, std::string_view name);
// The form among `forms` that takes `argCount` arguments; nullptr when none does.
const OpInfo* formFor(std::span<const OpInfo> forms, std::size_t argCount);

// The values a bounded argument takes, as messages and docs/operations.md say them: "7",
// "0 or 1", "0 or more", "from -0.5 to -0.01".
std::string allowedValues(const ArgSpec& a, bool integer);

// docs/operations.md: every operation with its arguments, what it answers and what the stages
// rely on it for, written from the operation list.
std::string operationsPage();

using Arg = std::variant<std::int64_t, double, std::string>;

// Calls the operation on the host with arguments already checked against its signature.
std::optional<int> invoke(Host& host, Op op, std::span<const Arg> args);


template <class T>
T argAs(const Arg& a) {
    if constexpr (std::is_same_v<T, std::string_view>) {
        return std::get<std::string>(a);
    } else if constexpr (std::is_same_v<T, double>) {
        if (auto* i = std::get_if<std::int64_t>(&a)) return static_cast<double>(*i);
        return std::get<double>(a);
    } else {
        return static_cast<T>(std::get<std::int64_t>(a));
    }
}

// Calls one operation of an interface with arguments already checked against its signature
// (the member pointer names one form of an overloaded operation); its answer, if it has one.
template <class Iface, class R, class... P>
std::optional<int> callOperation(Iface& on, R (Iface::*fn)(P...), std::span<const Arg> a) {
    return [&]<std::size_t... K>(std::index_sequence<K...>) -> std::optional<int> {
        if constexpr (std::is_void_v<R>) {
            (on.*fn)(argAs<P>(a[K])...);
            return std::nullopt;
        } else {
            return (on.*fn)(argAs<P>(a[K])...);
        }
    }(std::index_sequence_for<P...>{});
}

// Trace spelling of one argument: integers in decimal, other numbers in shortest round-trip
// form, strings in double quotes.
void appendArg(std::string& out, const Arg& a);
void appendNumber(std::string& out, double v);
void appendInt(std::string& out, std::int64_t v);

}  // namespace ss
