#pragma once
// The one flow that runs a stage's encounter table. A tick arms the stage, then starts at most
// one boss scene: the first row, in table order, whose flags hold and whose trigger the players
// stand in. An event counts a kill toward a row's door, or ends a boss; after every event at most
// one counted door opens.
#include <array>
#include <cstddef>
#include <cstdint>

#include "host/codes.hpp"
#include "host/contract.hpp"
#include "stage/encounter.hpp"
#include "templates/keys.hpp"

namespace ss {

template <std::size_t N>
constexpr std::array<std::int8_t, N> allOnes() {
    std::array<std::int8_t, N> a{};
    a.fill(1);
    return a;
}

// The stage variables of a table of up to N rows, with their top-level values, under the names
// the stages give the first row's: MonCount, Check, pal and halfBossLive stand for MonCount1,
// Check1, pal3, halfBossLive2 and so on on the later rows. `phase` is the stages' `event`,
// renamed here because EventCall's event code takes that name; once[i] are the later rows'
// one-shot flags (event1, event2, ... of the stages).
inline constexpr std::int16_t kMonCountCap = INT16_MAX;
static_assert(keys::kDoorThreshold.hi < kMonCountCap);

template <std::size_t N>
struct EncounterState {
    double fTime = 0;
    // Door thresholds stay far below the cap, at which the count stops: a stream of deaths that
    // long compares with every threshold as the growing count would.
    std::array<std::int16_t, N> MonCount{};
    std::array<std::int8_t, N> Check{};
    std::array<std::int8_t, N> pal = allOnes<N>();
    std::array<std::int8_t, N> halfBossLive = allOnes<N>();
    std::array<std::int8_t, N> once{};
    std::int8_t phase = 0;
};

// Calls a template adds at fixed places of the flow; the defaults add nothing.
struct NoFlowHooks {
    // On the tick that arms the stage, after the phase became 1.
    void armed(Host&) const {}
    // After a counted door opened, before its Check flag is set.
    void doorOpened(Host&) const {}
    // After a boss's death has hidden its HP bar and set its music; a hook may leave it out.
    void bossDied(Host&) const {}
};

// Both run on every tick or event: kept inline in the entry point that calls them.
template <std::size_t N, class Hooks = NoFlowHooks>
[[gnu::always_inline]] inline void encounterTick(const Encounters<N>& rows, EncounterState<N>& st, Host& h, double timeDelta, const Hooks& hooks = {}) {
    st.fTime += timeDelta;
    // Laid out for the ticks in between: the stage is armed once, and on most ticks nobody stands
    // in a trigger.
    if (st.fTime > 0 && st.phase == 0) [[unlikely]] {
        st.phase = 1;
        hooks.armed(h);
        return;
    }
    for (std::size_t i = 0; i < N; ++i) {
        const Encounter& e = rows[i];
        if (e.halfBoss() && st.halfBossLive[i] != 1) continue;
        if (i == 0 ? st.phase != 1 : st.once[i] != 0) continue;
        // The rectangle is asked only once the flags before it hold, and before the door flag.
        const Rect& r = e.trigger;
        if (h.script.CheckRectAll(r.x1, r.y1, r.x2, r.y2) != 1) [[likely]] continue;
        if (e.triggerNeedsDoor && st.Check[i] != 1) continue;
        if (e.bossBgm) h.script.SetBGM(*e.bossBgm);
        h.script.RegisterCore(e.bossScene, -1);
        st.pal[i] = 0;
        if (i == 0) st.phase = 2;
        else st.once[i] = 1;
        return;
    }
}

// Once per boss: kept out of the entry point's hot path.
template <std::size_t N>
[[gnu::noinline]] void encounterBossDied(const Encounter& e, std::size_t row, EncounterState<N>& st, Host& h) {
    // A half boss brings its music back before the way on opens; the final boss hides its bar first.
    if (e.halfBoss()) {
        if (e.deathBgm) h.script.SetBGM(*e.deathBgm);
        h.script.SetObjectAction(OBJECT_OPEN.kind, e.opensOnDeath, OBJECT_OPEN.a, OBJECT_OPEN.b);
        h.script.SetBossHPBar(0, e.hpBar);
        st.halfBossLive[row] = 0;
    } else {
        h.script.SetBossHPBar(0, e.hpBar);
        if (e.deathBgm) h.script.SetBGM(*e.deathBgm);
    }
}

template <std::size_t N, class Hooks = NoFlowHooks>
[[gnu::always_inline]] inline void encounterEvent(const Encounters<N>& rows, EncounterState<N>& st, Host& h, std::int64_t event, std::int64_t parm1,
                    const Hooks& hooks = {}) {
    h.script.Log(parm1);
    // A death first, the event that comes most often.
    if (event == SC_EVENT_MON_DIE) {
        // Laid out for a regular monster's death, which comes far more often than a boss's or a door's.
        std::size_t boss = 0;
        while (boss < N && rows[boss].spawn != parm1) ++boss;
        if (boss < N) [[unlikely]] {
            encounterBossDied(rows[boss], boss, st, h);
            if constexpr (requires { hooks.bossDied(h); }) hooks.bossDied(h);
        } else {
            for (std::size_t i = 0; i < N; ++i)
                if (rows[i].counts(parm1)) {
                    if (st.MonCount[i] < kMonCountCap) ++st.MonCount[i];
                    break;
                }
        }
    } else if (event == SC_EVENT_OBJECT) {
        // At a counted door, while its boss has not been met.
        for (std::size_t i = 0; i < N; ++i)
            if (rows[i].countedDoor() && parm1 == rows[i].door && st.pal[i] == 1) h.script.CommonMes(MES_CATCH_BOSS);
    } else if (event == SC_EVENT_HUNT_FLAG) {
        h.script.SetGameFlagAll(-1, 1);
    }
    // Runs after every event, whatever its code; the door scene starts first, then the door opens.
    for (std::size_t i = 0; i < N; ++i) {
        const Encounter& e = rows[i];
        if (st.Check[i] != 0 || !e.countedDoor() || st.MonCount[i] < e.doorThreshold) [[likely]] continue;
        h.script.RegisterCore(e.doorScene, -1);
        h.script.SetObjectAction(OBJECT_OPEN.kind, e.door, OBJECT_OPEN.a, OBJECT_OPEN.b);
        hooks.doorOpened(h);
        st.Check[i] = 1;
        break;
    }
}

}  // namespace ss
