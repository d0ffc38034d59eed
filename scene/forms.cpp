/*
 * Expands the short door and boss forms into full lists of host calls, and reads either form from
 * a TOML table. readFormScene checks the keys, fills a DoorForm or BossForm and passes it to the
 * matching builder, which keeps the form in the scene beside the steps made from it. Step order
 * matters, because a delay holds back the call after it and a fade hides the calls inside it.
 */
#include "scene/forms.hpp"

namespace ss {
namespace {

// Stores every argument as a 64-bit integer, so it suits only operations whose parameters are all
// integers; nothing is compared with the signature here.
SceneStep call(Op op, std::initializer_list<std::int64_t> ints) {
    SceneStep s{{op, {}}};
    for (auto v : ints) s.call.args.emplace_back(v);
    return s;
}

constexpr const Key* kAnyFormFields[] = {&keys::kForm,      &keys::kDoorFocus,   &keys::kBossDoor,    &keys::kBossSpawn,
                                         &keys::kPlayers,   &keys::kEffect2,     &keys::kWeather,     &keys::kArenaScroll,
                                         &keys::kArenaScrollAt, &keys::kCountdown};

}  // namespace

// Shows the door and its message for 60 steps before the camera returns to the player. No step
// changes the door object itself.
Scene doorScene(std::string name, const DoorForm& f) {
    Scene s{std::move(name), {}, {}, f};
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

Scene bossScene(std::string name, const BossForm& f) {
    Scene s{std::move(name), {}, {}, f};
    auto& v = s.steps;
    v.push_back(call(Op::GetMajor, {}));
    v.push_back(call(Op::FadeIn, {10, 10, 10}));
    // Weather is emitted once at most, here or just after the players are placed, as
    // beforePlacement decides. Both places lie between FadeIn and FadeOut, so the change is
    // unseen.
    if (f.weather && f.weather->beforePlacement) v.push_back(call(Op::WeatherEffect, {f.weather->element, f.weather->variant}));
    v.push_back(call(Op::NpcSetPosAllPlayer, {f.players.x, f.players.y, f.playersFacing}));
    if (f.weather && !f.weather->beforePlacement) v.push_back(call(Op::WeatherEffect, {f.weather->element, f.weather->variant}));
    v.push_back(call(Op::SetFocus, {FOCUS_WARPED}));
    // Called at three points of the sequence but adds a step only at the one equal to
    // arenaScrollAt, and at none without a rectangle.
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
    // For door 5 this is SetObjectAction(0, 5, 0, -1). It follows the placement of the players, so
    // the door closes once they have been moved.
    v.push_back(call(Op::SetObjectAction, {OBJECT_CLOSE.kind, f.door, OBJECT_CLOSE.a, OBJECT_CLOSE.b}));
    v.push_back(call(Op::SetEffect, {EFFECT_BOSS_TOP, f.focus.x, f.focus.y}));
    v.push_back(call(Op::SetDelay, {60}));
    v.push_back(call(Op::SetEffect, {EFFECT_BOSS_FOOT, f.effect2.x, f.effect2.y}));
    v.push_back(call(Op::SetDelay, {40}));
    arenaScroll(BossForm::ScrollAt::BeforeRelease);
    // The delays of 60, 60 and 40 put the release 160 scene steps after the camera moves to the
    // focus. For spawn 2 the call is SetObjectAction(200, 2, 0, 1).
    v.push_back(call(Op::SetObjectAction, {SPAWN_RELEASE.kind, f.spawn, SPAWN_RELEASE.a, SPAWN_RELEASE.b}));
    v.push_back(call(Op::EnableDrawMon, {1}));
    arenaScroll(BossForm::ScrollAt::BeforeHpBar);
    v.push_back(call(Op::SetBossHPBar, {1, f.spawn}));
    v.push_back(call(Op::SetDelay, {60}));
    if (f.countdown) {
        // The countdown starts before Hold(0) lets play begin; without one, neither call is made.
        v.push_back(call(Op::GameStoryTimer, {*f.countdown}));
        v.push_back(call(Op::GameHold, {0}));
    }
    v.push_back(call(Op::SetFocus, {FOCUS_PLAYER}));
    v.push_back(call(Op::End, {}));
    return s;
}

Scene readFormScene(const Reader& r, std::string name, const toml::table& t) {
    Scene s;
    if (Reader::standIn(t)) return s;
    const toml::node* formNode = r.find(t, keys::kForm);
    // A missing form becomes an empty string and reaches the last branch, where it is not reported
    // as an unknown form.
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
            wc.beforePlacement = r.choice(w, keys::kWeatherAt) == 0;
            f.weather = wc;
        }
        if (r.has(t, keys::kArenaScroll)) f.arenaScroll = r.rect(t, keys::kArenaScroll);
        if (r.has(t, keys::kArenaScrollAt)) {
            // The position means nothing alone, since bossScene adds no scroll step without a
            // rectangle.
            if (!r.has(t, keys::kArenaScroll)) r.problem(&r.need(t, keys::kArenaScrollAt), "arena_scroll_at needs an arena_scroll");
            // The choice's index is cast directly, so the key's choices and the ScrollAt
            // enumerators must keep the same order.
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
    // The builders do not know the source file, so it is set here for each branch, including the
    // one that leaves the scene without steps.
    s.file = r.file();
    return s;
}

}  // namespace ss
