#pragma once
// Host operations as data: their names, argument kinds and a dispatcher, so that scenes stored
// as lists of calls run through the same interfaces as the stages' own calls.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

struct OpInfo {
    Op op;
    std::string_view iface;  // "Script", "NPC" or "Game"
    std::string_view name;
    // One letter per argument: 'i' integer, 'n' any number, 's' string.
    std::string_view sig;
    bool answers;  // the operation returns an integer to the script
};

std::span<const OpInfo> operations();
const OpInfo& info(Op op);
// Every form of the interface's operation of that name (several for an overloaded one, by
// argument count); empty when it has none.
std::span<const OpInfo> findOp(std::string_view iface, std::string_view name);
// The form among `forms` that takes `argCount` arguments; nullptr when none does.
const OpInfo* formFor(std::span<const OpInfo> forms, std::size_t argCount);

using Arg = std::variant<std::int64_t, double, std::string>;

// Calls the operation on the host with arguments already checked against its signature.
std::optional<int> invoke(Host& host, Op op, std::span<const Arg> args);

// Trace spelling of one argument: integers in decimal, other numbers in shortest round-trip
// form, strings in double quotes.
void appendArg(std::string& out, const Arg& a);
void appendNumber(std::string& out, double v);
void appendInt(std::string& out, std::int64_t v);

}  // namespace ss
