#include "scene/forms.hpp"

namespace ss {
namespace {

SceneStep call(Op op, std::initializer_list<std::int64_t> ints) {
    SceneStep s{{op, {}}};
    for (auto v : ints) s.call.args.emplace_back(v);
    return s;
}

}  // namespace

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
    if (f.weather && f.weather->beforePlacement) v.push_back(call(Op::WeatherEffect, {f.weather->element, f.weather->variant}));
    v.push_back(call(Op::NpcSetPosAllPlayer, {f.players.x, f.players.y, f.playersFacing}));
    if (f.weather && !f.weather->beforePlacement) v.push_back(call(Op::WeatherEffect, {f.weather->element, f.weather->variant}));
    v.push_back(call(Op::SetFocus, {FOCUS_WARPED}));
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
    const std::string form = r.string(t, "form");
    Scene s;
    if (form == "door") {
        r.onlyKeys(t, {"form", "focus"});
        s = doorScene(std::move(name), DoorForm{r.pos(t, "focus")});
    } else if (form == "boss") {
        r.onlyKeys(t, {"form", "door", "spawn", "players", "focus", "effect2", "weather", "arena_scroll", "arena_scroll_at", "countdown"});
        BossForm f;
        f.door = r.integer(t, "door", 1, 5);
        f.spawn = r.integer(t, "spawn", 0, 4);
        r.posFacing(t, "players", f.players, f.playersFacing);
        f.focus = r.pos(t, "focus");
        f.effect2 = r.pos(t, "effect2");
        if (r.has(t, "weather")) {
            const auto& w = r.table(t, "weather");
            r.onlyKeys(w, {"element", "variant", "at"});
            WeatherCall wc;
            wc.element = r.integer(w, "element", WEATHER_FIRE, WEATHER_WIND);
            wc.variant = r.integer(w, "variant", 0, 1);
            const std::string at = r.string(w, "at");
            if (at != "before" && at != "after") r.fail(&r.need(w, "at"), "weather 'at' must be \"before\" or \"after\" the player placement");
            wc.beforePlacement = at == "before";
            f.weather = wc;
        }
        if (r.has(t, "arena_scroll")) f.arenaScroll = r.rect(t, "arena_scroll");
        if (r.has(t, "arena_scroll_at")) {
            const std::string at = r.string(t, "arena_scroll_at");
            if (!f.arenaScroll) r.fail(&r.need(t, "arena_scroll_at"), "arena_scroll_at needs an arena_scroll");
            if (at == "fade") f.arenaScrollAt = BossForm::ScrollAt::Fade;
            else if (at == "before_release") f.arenaScrollAt = BossForm::ScrollAt::BeforeRelease;
            else if (at == "before_hp_bar") f.arenaScrollAt = BossForm::ScrollAt::BeforeHpBar;
            else r.fail(&r.need(t, "arena_scroll_at"), "arena_scroll_at must be \"fade\", \"before_release\" or \"before_hp_bar\"");
        }
        f.countdown = r.optInteger(t, "countdown", 1000, 3'600'000);
        s = bossScene(std::move(name), f);
    } else {
        r.fail(&r.need(t, "form"), "unknown scene form \"" + form + "\" (known: door, boss)");
    }
    s.file = r.file();
    return s;
}

}  // namespace ss
