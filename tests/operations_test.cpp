// The operation list's forms: overloads told apart by argument count, operations that answer,
// and the generated definitions' named parameters, on an interface written for the test; the
// list's argument names against the contract's declarations, and docs/operations.md written
// from the list.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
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

// Each row gives interface, unique operation name, method name, return type and parameter types.
// Init1 and Init3 keep the two Init overloads apart. The parentheses round the types let a list
// with commas travel as one macro argument, and let it be pasted straight into a member pointer
// type.
#define TEST_OPERATIONS(X)                                      \
    X(Mission, Init1, Init, void, (int))                        \
    X(Mission, Init3, Init, void, (int, std::string_view, double)) \
    X(Mission, GetRand, GetRand, int, (int))                    \
    X(Mission, Hold, Hold, void, ())

Arg toArg(int v) { return std::int64_t{v}; }
Arg toArg(double v) { return v; }
// Copies the text, so the Arg does not depend on the lifetime of the viewed characters.
Arg toArg(std::string_view v) { return std::string(v); }

// Each call recorded as its name and its arguments' trace spelling.
class Recorder final : public Mission {
public:
    std::vector<std::string> calls;

// Expands to one override per row that records the operation name, not the method name, so the
// overload that ran shows in the trace. A Mission method without a row would leave Recorder
// abstract, and the tests would not compile.
#define TEST_OP(iface, op, name, answer, params) \
    answer name(SS_OP_PARAMS(params)) override { return record<answer>(#op, std::tuple{SS_OP_ARGS(params)}); }
    TEST_OPERATIONS(TEST_OP)
#undef TEST_OP

private:
    // R appears only as the return type and cannot be deduced, so the caller names it; A comes
    // from the tuple.
    template <class R, class... A>
    R record(std::string op, const std::tuple<A...>& args) {
        // The comma fold appends a space and then the argument, left to right. With an empty tuple
        // nothing is appended, which is why Hold is recorded as a bare name.
        std::apply([&](const auto&... a) { ((op += ' ', appendArg(op, toArg(a))), ...); }, args);
        calls.push_back(op);
        // The fixed 7 lets a test see that an answer travelled back through callOperation.
        if constexpr (!std::is_void_v<R>) return 7;
    }
};

// Gives nullopt both for a void operation and for a name not in the list, so a caller must look at
// the recorded calls to know that a void operation ran.
std::optional<int> dispatch(Mission& m, std::string_view op, std::vector<Arg> args) {
// The cast picks the overload: for Init3 it names void (Mission::*)(int, std::string_view,
// double), where &Mission::Init alone would be ambiguous.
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
    // The integer 2 given for the double factor is traced as 2, with no decimal part.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Init1 3", "Init3 3 \"a.map\" 0.5", "Init3 4 \"b.map\" 2", "GetRand 10", "Hold"}));
}

TEST(Operations, SignaturesFollowTheParameterTypes) {
    // One letter per parameter: i for an integer of either width, s for a string, n for a double.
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
        // Compares addresses, so the lookup must return this very entry. Two forms of one name
        // with the same argument count would fail here, since only one of them could be found.
        EXPECT_EQ(formFor(forms, o.sig.size()), &o) << o.iface << "." << o.name;
        EXPECT_EQ(&info(o.op), &o);
    }
    EXPECT_TRUE(findOp("Script", "NoSuchOperation").empty());
    // The interface is part of the key: LoadMap is not found under NPC.
    EXPECT_TRUE(findOp("NPC", "LoadMap").empty());
}

// A file that cannot be opened reads as empty text, which the callers then notice as a mismatch.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The list names each argument as host/contract.hpp declares it, so a message or the page never
// calls an argument by another name than the declaration a host author reads.
TEST(Operations, ArgumentNamesAreTheContractsParameterNames) {
    const std::string contract = fileText(std::string(STAGESCRIPT_TEST_DIR) + "/../host/contract.hpp");
    // The body runs to the first closing brace, so a class with a brace inside its body is not
    // matched and its methods go uncounted.
    const std::regex classRe(R"(class (Script|NPC|Game) \{([^}]*)\};)");
    const std::regex declRe(R"(virtual \w+ (\w+)\(([^)]*)\) = 0;)");
    std::size_t declared = 0;
    for (auto c = std::sregex_iterator(contract.begin(), contract.end(), classRe); c != std::sregex_iterator(); ++c) {
        const std::string iface = (*c)[1], body = (*c)[2];
        for (auto d = std::sregex_iterator(body.begin(), body.end(), declRe); d != std::sregex_iterator(); ++d) {
            std::vector<std::string> names;
            const std::string params = (*d)[2];
            // Takes the word just before each comma or the end: "int stage, double factor" gives
            // stage and factor, and an empty list gives no names.
            const std::regex nameRe(R"((\w+)\s*(,|$))");
            for (auto n = std::sregex_iterator(params.begin(), params.end(), nameRe); n != std::sregex_iterator(); ++n) names.push_back((*n)[1]);
            const OpInfo* op = formFor(findOp(iface, (*d)[1].str()), names.size());
            ASSERT_NE(op, nullptr) << iface << "." << (*d)[1] << " with " << names.size() << " arguments is not in the operation list";
            std::vector<std::string> listed;
            for (const ArgSpec& a : op->args) listed.emplace_back(a.name);
            EXPECT_EQ(listed, names) << iface << "." << op->name;
            ++declared;
        }
    }
    // The loop proves that each declaration it matched is listed; the equal count catches a listed
    // operation with no matching declaration.
    EXPECT_EQ(declared, operations().size());
}

// Every operation tells what it is relied on for, and what it answers exactly when it answers;
// a range holds at least one value, of the argument's kind.
TEST(Operations, EveryOperationIsDescribedAndEveryRangeHoldsAValue) {
    for (const OpInfo& o : operations()) {
        EXPECT_FALSE(o.reliedOn.empty()) << o.name;
        EXPECT_EQ(o.answerText.empty(), !o.answers) << o.name;
        // Stops the test on a mismatch, because the loop below indexes both the arguments and the
        // signature with k.
        ASSERT_EQ(o.args.size(), o.sig.size()) << o.name;
        for (std::size_t k = 0; k < o.args.size(); ++k) {
            const ArgSpec& a = o.args[k];
            if (!a.bounded) continue;
            EXPECT_NE(o.sig[k], 's') << o.name << " " << a.name << ": a string has no range";
            // Equal bounds are allowed and mean a single value, spelled "7" in the first case
            // below.
            EXPECT_LE(a.lo, a.hi) << o.name << " " << a.name;
        }
    }
    EXPECT_EQ(allowedValues({"x", true, 7, 7}, true), "7");
    EXPECT_EQ(allowedValues({"x", true, 0, 1}, true), "0 or 1");
    // An upper bound of 2147483647, the largest 32-bit int, is worded as no upper limit.
    EXPECT_EQ(allowedValues({"x", true, 0, 2147483647}, true), "0 or more");
    EXPECT_EQ(allowedValues({"x", true, -0.5, -0.01}, false), "from -0.5 to -0.01");
}

TEST(Operations, ThePageIsWrittenFromTheOperationList) {
    const std::string path = std::string(STAGESCRIPT_TEST_DIR) + "/../docs/operations.md";
    const std::string page = operationsPage();
    const char* regen = std::getenv("STAGESCRIPT_REGEN");
    // Only the exact value 1 rewrites the page, and the test then returns before comparing. The
    // null check comes first because a std::string cannot be built from a null pointer.
    if (regen && std::string(regen) == "1") {
        std::ofstream(path, std::ios::binary) << page;
        return;
    }
    EXPECT_EQ(fileText(path), page) << path << " disagrees with the operation list; regenerate it with STAGESCRIPT_REGEN=1";
}

}  // namespace
}  // namespace ss
