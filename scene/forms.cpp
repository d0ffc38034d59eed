/*
 * Builds the fixed call sequences of door and boss scenes from a few values, and checks scenes
 * written call by call against the door sequence or the story ending. readFormScene turns a stage
 * file's table into a DoorForm or BossForm and hands it to doorScene or bossScene, which store the
 * form beside the steps they generate. For a scene without a declared form, matchDoorForm compares
 * the steps with a freshly built door scene, and doorFormDifference turns the first mismatch into
 * a diagnostic. Calls are compared by their callText, so a change to that text affects matching as
 * well as messages.
 */
#include "scene/forms.hpp"

#include <iterator>
#include <string_view>
#include <vector>

#include "datafile/diagnostic.hpp"

namespace ss {
namespace {

// Values are stored as std::int64_t, the type parseCall also gives an integer argument, so
// generated and written calls print alike.
SceneStep call(Op op, std::initializer_list<std::int64_t> ints) {
    SceneStep s{{op, {}}};
    for (auto v : ints) s.call.args.emplace_back(v);
    return s;
}

// The union of both forms' keys. kDoorFocus covers the boss form's focus too, as both are named
// "focus". A key added to either form belongs here as well, or a table without a known form would
// have it judged as unknown.
constexpr const Key* kAnyFormFields[] = {&keys::kForm,      &keys::kDoorFocus,   &keys::kBossDoor,    &keys::kBossSpawn,
                                         &keys::kPlayers,   &keys::kEffect2,     &keys::kWeather,     &keys::kArenaScroll,
                                         &keys::kArenaScrollAt, &keys::kCountdown};

}  // namespace

Scene doorScene(std::string name, const DoorForm& f) {
    Scene s{std::move(name), {}, {}, f};
    // Positions matter to the matcher: doorCalls expects SetFocus2 at index 2, kBlockAt counts the
    // five calls up to SetDelay, and the tutorial rule takes End to be last.
    s.steps = {
        call(Op::GetMajor, {}),
        call(Op::EnableDrawMon, {1}),
        call(Op::SetFocus2, {f.focus.x, f.focus.y, 1}),
        call(Op::CommonMes, {MES_DOOR_OPEN}),
        call(Op::SetDelay, {60}),
        call(Op::SetFocus, {FOCUS_PLAYER}),
        call(Op::End, {}),
    };
    return s;
}

std::string callText(const SceneCall& c) {
    const OpInfo& op = info(c.op);
    std::string out = std::string(op.iface) + "." + std::string(op.name) + "(";
    for (std::size_t k = 0; k < c.args.size(); ++k) {
        if (k > 0) out += ", ";
        // Messages quote calls: a string that may run to the file's size is cut short.
        if (const auto* s = std::get_if<std::string>(&c.args[k])) {
            out += '"';
            out += excerpt(*s);
            out += '"';
        } else {
            appendArg(out, c.args[k]);
        }
    }
    return out + ")";
}

namespace {

std::string stepText(const SceneStep& st) { return st.isGate() ? "the story block 'if Script.CanDoStory() == 1'" : callText(st.call); }

// The door form's calls for the scene's focus; a scene whose third call is no Script.SetFocus2
// is compared with the form's calls as a designer writes them.
std::vector<std::string> doorCalls(const Scene& s, std::optional<DoorForm>& form) {
    // The first three steps outside any block. Adding gateLength lands on the block's last step
    // and the loop's ++i leaves it: a gate at 2 with length 3 moves i to 5, then 6.
    std::vector<const SceneStep*> plain;
    for (std::size_t i = 0; i < s.steps.size() && plain.size() < 3; ++i) {
        if (s.steps[i].isGate()) i += static_cast<std::size_t>(s.steps[i].gateLength);
        else plain.push_back(&s.steps[i]);
    }
    const SceneCall* focus = plain.size() == 3 && plain[2]->call.op == Op::SetFocus2 ? &plain[2]->call : nullptr;
    // Only the point is taken from the scene, not the third argument: a written SetFocus2(120, 80,
    // 0) is still held against SetFocus2(120, 80, 1) and differs there.
    if (focus) form = DoorForm{{static_cast<int>(std::get<std::int64_t>(focus->args[0])), static_cast<int>(std::get<std::int64_t>(focus->args[1]))}};
    std::vector<std::string> calls;
    for (const SceneStep& st : doorScene(s.name, form.value_or(DoorForm{})).steps) calls.push_back(callText(st.call));
    // No real call prints as this text, so a scene without the focus call cannot get past index 2.
    // A full match therefore always has `form` set.
    if (!focus) calls[2] = "Script.SetFocus2(x, y, 1)";
    return calls;
}

}  // namespace

DoorFormMatch matchDoorForm(const Scene& s) {
    if (const DoorForm* f = s.door()) return {*f, 0, {}};
    if (!std::holds_alternative<std::monostate>(s.form) || s.steps.empty()) return {};
    std::optional<DoorForm> form;
    const std::vector<std::string> want = doorCalls(s, form);
    // The story block stands right after the pause, before the camera goes back to the players.
    constexpr std::size_t kBlockAt = 5;
    // k is the next call the form expects, while i walks the scene; a block or a tutorial page
    // moves i but not k.
    std::size_t k = 0;
    int blocks = 0;
    int tutorials = 0;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        const SceneStep& st = s.steps[i];
        const std::string& here = k < want.size() ? want[k] : want.back();
        if (st.isGate()) {
            // The counter rises only when the place is right, so a second block at the same place
            // fails here. The steps inside an accepted block are skipped without being compared.
            if (k != kBlockAt || blocks++ > 0) return {std::nullopt, i, here};
            i += static_cast<std::size_t>(st.gateLength);
            continue;
        }
        // Accepted once, when only Script.End() is still expected (k is 6 of 7). A second tutorial
        // falls through to the comparison below and is reported as standing where Script.End()
        // belongs.
        if (st.call.op == Op::Tutorial && k + 1 == want.size() && tutorials++ == 0) continue;
        if (k >= want.size() || callText(st.call) != want[k]) return {std::nullopt, i, here};
        ++k;
    }
    // The scene ran out early: the last step is reported together with the first call still
    // missing.
    if (k < want.size()) return {std::nullopt, s.steps.size() - 1, want[k]};
    return {form, 0, {}};
}

std::optional<Diagnostic> doorFormDifference(const Scene& s, const std::string& message) {
    // matchDoorForm also gives no form for a boss scene or an empty one. Leaving here keeps those
    // from being reported, and keeps the index into `steps` below valid.
    if (!std::holds_alternative<std::monostate>(s.form) || s.steps.empty()) return std::nullopt;
    const DoorFormMatch m = matchDoorForm(s);
    if (m.form) return std::nullopt;
    const SceneStep& st = s.steps[m.step];
    return Diagnostic{s.file, st.line, st.column, message + ": " + stepText(st) + " stands where the door form has " + m.want};
}

std::optional<EndingBreak> storyEndingBreak(const Scene& s) {
    const auto& steps = s.steps;
    // Listed last call first, to match the backward walk.
    const std::string_view ending[] = {"Script.End()", "Script.SetFocus(-1)", "Script.MesEnd()"};
    // Read from the end backward; the optional tutorial page stands right before Script.End().
    std::size_t i = steps.size();
    for (std::size_t k = 0; k < std::size(ending); ++k) {
        // At k == 1 Script.End() has just been matched, so i - 1 is the step before it. With End
        // at 9 and a tutorial at 8, i drops to 8 and Script.SetFocus(-1) is looked for at 7.
        if (k == 1 && i > 0 && !steps[i - 1].isGate() && steps[i - 1].call.op == Op::Tutorial) --i;
        // The steps are used up before the ending is complete. For an empty scene the reported 0
        // is not a valid index.
        if (i == 0) return EndingBreak{0, std::string(ending[k])};
        --i;
        if (steps[i].isGate() || callText(steps[i].call) != ending[k]) return EndingBreak{i, std::string(ending[k])};
    }
    return std::nullopt;
}

Scene bossScene(std::string name, const BossForm& f) {
    Scene s{std::move(name), {}, {}, f};
    auto& v = s.steps;
    v.push_back(call(Op::GetMajor, {}));
    v.push_back(call(Op::FadeIn, {10, 10, 10}));
    // Weather is set at most once: either here or right after the placement, by the opposite test
    // on beforePlacement.
    if (f.weather && f.weather->beforePlacement) v.push_back(call(Op::WeatherEffect, {f.weather->element, f.weather->variant}));
    v.push_back(call(Op::NpcSetPosAllPlayer, {f.players.x, f.players.y, f.playersFacing}));
    if (f.weather && !f.weather->beforePlacement) v.push_back(call(Op::WeatherEffect, {f.weather->element, f.weather->variant}));
    v.push_back(call(Op::SetFocus, {FOCUS_WARPED}));
    // Called at each of the three possible places; only the one equal to arenaScrollAt adds the
    // call, and none does without a rectangle.
    auto arenaScroll = [&](BossForm::ScrollAt at) {
        if (!f.arenaScroll || f.arenaScrollAt != at) return;
        const Rect& r = *f.arenaScroll;
        v.push_back(call(Op::SetScrollRect, {r.x1, r.y1, r.x2, r.y2}));
    };
    arenaScroll(BossForm::ScrollAt::Fade);
    v.push_back(call(Op::FadeOut, {}));
    v.push_back(call(Op::SetFocus2, {f.focus.x, f.focus.y, 0}));
    v.push_back(call(Op::SetDelay, {60}));
    v.push_back(call(Op::ShakeCamera, {2000}));
    v.push_back(call(Op::SetObjectAction, {OBJECT_CLOSE.kind, f.door, OBJECT_CLOSE.a, OBJECT_CLOSE.b}));
    v.push_back(call(Op::SetEffect, {EFFECT_BOSS_TOP, f.focus.x, f.focus.y}));
    v.push_back(call(Op::SetDelay, {60}));
    v.push_back(call(Op::SetEffect, {EFFECT_BOSS_FOOT, f.effect2.x, f.effect2.y}));
    v.push_back(call(Op::SetDelay, {40}));
    arenaScroll(BossForm::ScrollAt::BeforeRelease);
    v.push_back(call(Op::SetObjectAction, {SPAWN_RELEASE.kind, f.spawn, SPAWN_RELEASE.a, SPAWN_RELEASE.b}));
    v.push_back(call(Op::EnableDrawMon, {1}));
    arenaScroll(BossForm::ScrollAt::BeforeHpBar);
    // Takes the same spawn index as the release above, so the bar belongs to the boss just
    // released.
    v.push_back(call(Op::SetBossHPBar, {1, f.spawn}));
    v.push_back(call(Op::SetDelay, {60}));
    if (f.countdown) {
        v.push_back(call(Op::GameStoryTimer, {*f.countdown}));
        v.push_back(call(Op::GameHold, {0}));
    }
    v.push_back(call(Op::SetFocus, {FOCUS_PLAYER}));
    v.push_back(call(Op::End, {}));
    return s;
}

Scene readFormScene(const Reader& r, std::string name, const toml::table& t) {
    Scene s;
    // Returns a default scene without judging any key; its name, steps and file stay unset.
    if (Reader::standIn(t)) return s;
    const toml::node* formNode = r.find(t, keys::kForm);
    const std::string form = formNode ? r.string(*formNode, keys::kForm.name) : std::string();
    if (form == "door") {
        r.onlyKeys(t, keys::kDoorFormFields);
        s = doorScene(std::move(name), DoorForm{r.pos(t, keys::kDoorFocus)});
    } else if (form == "boss") {
        r.onlyKeys(t, keys::kBossFormFields);
        BossForm f;
        f.door = r.integer(t, keys::kBossDoor);
        f.spawn = r.integer(t, keys::kBossSpawn);
        r.posFacing(t, keys::kPlayers, f.players, f.playersFacing);
        f.focus = r.pos(t, keys::kBossFocus);
        f.effect2 = r.pos(t, keys::kEffect2);
        if (r.has(t, keys::kWeather)) {
            const auto& w = r.table(t, keys::kWeather);
            r.onlyKeys(w, keys::kWeatherFields);
            WeatherCall wc;
            wc.element = r.integer(w, keys::kWeatherElement);
            wc.variant = r.integer(w, keys::kWeatherVariant);
            // choice gives an index into kWeatherAtChoices, where "before" is 0; reordering that
            // list would swap the two meanings.
            wc.beforePlacement = r.choice(w, keys::kWeatherAt) == 0;
            f.weather = wc;
        }
        if (r.has(t, keys::kArenaScroll)) f.arenaScroll = r.rect(t, keys::kArenaScroll);
        if (r.has(t, keys::kArenaScrollAt)) {
            if (!r.has(t, keys::kArenaScroll)) r.problem(&r.need(t, keys::kArenaScrollAt), "arena_scroll_at needs an arena_scroll");
            // The index is cast straight to the enum, so ScrollAt must keep the order of
            // kArenaScrollAtChoices: "before_release" is 1 and has to be BeforeRelease.
            f.arenaScrollAt = static_cast<BossForm::ScrollAt>(r.choice(t, keys::kArenaScrollAt));
        }
        f.countdown = r.optInteger(t, keys::kCountdown);
        s = bossScene(std::move(name), f);
    } else {
        if (!form.empty()) r.problem(formNode, "unknown scene form \"" + form + "\" (known: door, boss)");
        // Without a form the keys are judged against every form's, so a misspelt one still gets
        // its suggestion ("frm" for form).
        r.onlyKeys(t, kAnyFormFields);
    }
    // Set last because the assignments from doorScene and bossScene replace the whole scene, and
    // those leave `file` empty.
    s.file = r.file();
    return s;
}

}  // namespace ss
