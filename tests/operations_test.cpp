// The operation list's forms: overloads told apart by argument count, operations that answer,
// and the generated definitions' named parameters, on an interface written for the test.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "host/operations.hpp"

namespace ss {
namespace {

class Mission {
public:
    virtual ~Mission() = default;
    virtual void Init(int stage) = 0;
    virtual void Init(int stage, std::string_view map, double factor) = 0;
    virtual int GetRand(int below) = 0;
    virtual void Hold() = 0;
};

// The second column is the unique key of a form and the third the C++ method, so the two Init
// overloads are told apart as Init1 and Init3. Parameters stay in parentheses so that their commas
// don't split the macro argument.
#define TEST_OPERATIONS(X)                                      \
    X(Mission, Init1, Init, void, (int))                        \
    X(Mission, Init3, Init, void, (int, std::string_view, double)) \
    X(Mission, GetRand, GetRand, int, (int))                    \
    X(Mission, Hold, Hold, void, ())

Arg toArg(int v) { return std::int64_t{v}; }
Arg toArg(double v) { return v; }
// The view is copied into an owning string, so the Arg doesn't depend on the caller's buffer.
Arg toArg(std::string_view v) { return std::string(v); }

// Each call recorded as its name and its arguments' trace spelling.
class Recorder final : public Mission {
public:
    std::vector<std::string> calls;

// Records the key rather than the method name, which keeps the overloads distinct in calls.
#define TEST_OP(iface, op, name, answer, params) \
    answer name(SS_OP_PARAMS(params)) override { return record<answer>(#op, std::tuple{SS_OP_ARGS(params)}); }
    TEST_OPERATIONS(TEST_OP)
#undef TEST_OP

private:
    template <class R, class... A>
    R record(std::string op, const std::tuple<A...>& args) {
        // The comma fold runs left to right, so arguments are appended in parameter order: 3,
        // a.map and 0.5 give Init3 3 "a.map" 0.5.
        std::apply([&](const auto&... a) { ((op += ' ', appendArg(op, toArg(a))), ...); }, args);
        calls.push_back(op);
        // A void form returns nothing; GetRand gets the fixed 7 that the test looks for.
        if constexpr (!std::is_void_v<R>) return 7;
    }
};

// An unknown key and an operation without an answer both give nullopt, so only the recorded calls
// prove that a void form ran.
std::optional<int> dispatch(Mission& m, std::string_view op, std::vector<Arg> args) {
// The cast to the exact member pointer type selects the overload; &Mission::Init alone would be
// ambiguous.
#define TEST_OP(iface, opName, name, answer, params) \
    if (op == #opName) return callOperation(m, static_cast<answer (iface::*) params>(&iface::name), args);
    TEST_OPERATIONS(TEST_OP)
#undef TEST_OP
    return std::nullopt;
}

TEST(Operations, OverloadsDispatchByFormAndAnswersComeBack) {
    Recorder r;
    EXPECT_EQ(dispatch(r, "Init1", {std::int64_t{3}}), std::nullopt);
    EXPECT_EQ(dispatch(r, "Init3", {std::int64_t{3}, std::string("a.map"), 0.5}), std::nullopt);
    // An integer passes where any number is taken.
    EXPECT_EQ(dispatch(r, "Init3", {std::int64_t{4}, std::string("b.map"), std::int64_t{2}}), std::nullopt);
    EXPECT_EQ(dispatch(r, "GetRand", {std::int64_t{10}}), 7);
    EXPECT_EQ(dispatch(r, "Hold", {}), std::nullopt);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Init1 3", "Init3 3 \"a.map\" 0.5", "Init3 4 \"b.map\" 2", "GetRand 10", "Hold"}));
}

TEST(Operations, SignaturesFollowTheParameterTypes) {
    // The signature has one letter per parameter: i for both integer widths, s for text, n for a
    // double. The return type shows only in answers.
    EXPECT_EQ((OpSignature<void(int, std::string_view, double)>::sig), "isn");
    EXPECT_FALSE((OpSignature<void(int, std::string_view, double)>::answers));
    EXPECT_EQ((OpSignature<int(std::int64_t)>::sig), "i");
    EXPECT_TRUE((OpSignature<int(std::int64_t)>::answers));
    EXPECT_EQ((OpSignature<void()>::sig), "");
}

TEST(Operations, EveryOperationIsFoundByNameWithItsFormsTogether) {
    for (const OpInfo& o : operations()) {
        const auto forms = findOp(o.iface, o.name);
        ASSERT_FALSE(forms.empty()) << o.name;
        // The signature's length is the argument count. Comparing addresses demands the very same
        // table entry, so two forms of one name with equal counts would fail here.
        EXPECT_EQ(formFor(forms, o.sig.size()), &o) << o.iface << "." << o.name;
        EXPECT_EQ(&info(o.op), &o);
    }
    EXPECT_TRUE(findOp("Script", "NoSuchOperation").empty());
    EXPECT_TRUE(findOp("NPC", "LoadMap").empty());
}

}  // namespace
}  // namespace ss
