#pragma once
// The single-boss flow that several templates share: a kill counter over a counted range opens
// door 1 with its door scene at the door threshold; the armed tick handler starts the boss scene
// when the players reach the boss trigger; the boss's death hides its HP bar and sets the
// boss-death BGM.
#include <cstdint>
#include <string>

#include "host/codes.hpp"
#include "host/contract.hpp"

namespace ss {

inline constexpr int kFlowDoor = 1;
inline constexpr int kFlowBoss = 0;

// One section's values, as its stage data gives them.
struct BossFlow {
    int countedLo = 0, countedHi = 0;
    std::int64_t doorThreshold = 0;
    int bossBgm = 0;
    int bossDeathBgm = 0;
    Rect bossTrigger;
    std::string doorScene = "DoorScene1";
    std::string bossScene = "SceneBoss1";
    // Some stages start the boss scene without waiting for the door.
    bool triggerNeedsDoor = true;
};

// The stage variables the flow reads and writes, with their top-level values. The phase is
// kept apart from the event code that EventCall receives.
struct BossState {
    double fTime = 0;
    std::int64_t MonCount = 0;
    std::int8_t Check = 0;
    std::int8_t pal1 = 1;
    std::int8_t phase = 0;
};

// Calls a template adds at fixed places of the flow; the defaults add nothing.
struct NoFlowHooks {
    // On the tick that arms the stage, after the phase became 1.
    void armed(Host&) const {}
    // After door 1 opened at the threshold, before Check is set.
    void doorOpened(Host&) const {}
};

template <class Hooks = NoFlowHooks>
void flowTick(const BossFlow& f, BossState& st, Host& h, double timeDelta, const Hooks& hooks = {}) {
    st.fTime += timeDelta;
    if (st.fTime > 0 && st.phase == 0) {
        st.phase = 1;
        hooks.armed(h);
    } else if (st.phase == 1) {
        const Rect& r = f.bossTrigger;
        // The rectangle is asked on every armed tick, before Check is looked at.
        if (h.script.CheckRectAll(r.x1, r.y1, r.x2, r.y2) == 1 && (!f.triggerNeedsDoor || st.Check == 1)) {
            h.script.SetBGM(f.bossBgm);
            h.script.RegisterCore(f.bossScene, -1);
            st.pal1 = 0;
            st.phase = 2;
        }
    }
}

template <class Hooks = NoFlowHooks>
void flowEvent(const BossFlow& f, BossState& st, Host& h, std::int64_t event, std::int64_t parm1, const Hooks& hooks = {}) {
    h.script.Log(parm1);
    if (event == SC_EVENT_OBJECT) {
        if (parm1 == kFlowDoor && st.pal1 == 1) h.script.CommonMes(MES_CATCH_BOSS);
    } else if (event == SC_EVENT_MON_DIE) {
        if (parm1 == kFlowBoss) {
            h.script.SetBossHPBar(0, kFlowBoss);
            h.script.SetBGM(f.bossDeathBgm);
        } else if (parm1 >= f.countedLo && parm1 <= f.countedHi) {
            ++st.MonCount;
        }
    } else if (event == SC_EVENT_HUNT_FLAG) {
        h.script.SetGameFlagAll(-1, 1);
    }
    // Runs after every event, whatever its code.
    if (st.MonCount >= f.doorThreshold && st.Check == 0) {
        h.script.RegisterCore(f.doorScene, -1);
        h.script.SetObjectAction(OBJECT_OPEN.kind, kFlowDoor, OBJECT_OPEN.a, OBJECT_OPEN.b);
        hooks.doorOpened(h);
        st.Check = 1;
    }
}

}  // namespace ss
