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

// The pieces of one section's rules, which flowTick and flowEvent put together for a single
// section and which stages of several sections chain themselves.

// A death in the counted range raises the section's kill counter.
inline bool flowCounts(const BossFlow& f, std::int64_t spawn) { return spawn >= f.countedLo && spawn <= f.countedHi; }
// The door-threshold test of the section.
inline bool flowDoorDue(const BossFlow& f, std::int64_t monCount, int check) { return monCount >= f.doorThreshold && check == 0; }
// The door scene is started first, then the door opens; the caller sets its door flag after.
inline void flowOpenDoor(const BossFlow& f, Host& h, int door) {
    h.script.RegisterCore(f.doorScene, -1);
    h.script.SetObjectAction(OBJECT_OPEN.kind, door, OBJECT_OPEN.a, OBJECT_OPEN.b);
}
// The armed boss trigger asks its rectangle first and looks at the door flag only then.
inline bool flowTriggerMet(const BossFlow& f, Host& h, int check) {
    const Rect& r = f.bossTrigger;
    return h.script.CheckRectAll(r.x1, r.y1, r.x2, r.y2) == 1 && (!f.triggerNeedsDoor || check == 1);
}
// The boss BGM is set right before the boss scene is registered.
inline void flowStartBoss(const BossFlow& f, Host& h) {
    h.script.SetBGM(f.bossBgm);
    h.script.RegisterCore(f.bossScene, -1);
}
// SC_EVENT_OBJECT on the section's door while its door-message flag is 1.
inline void flowCatchBoss(Host& h, std::int64_t object, int door, int pal) {
    if (object == door && pal == 1) h.script.CommonMes(MES_CATCH_BOSS);
}

template <class Hooks = NoFlowHooks>
void flowTick(const BossFlow& f, BossState& st, Host& h, double timeDelta, const Hooks& hooks = {}) {
    st.fTime += timeDelta;
    if (st.fTime > 0 && st.phase == 0) {
        st.phase = 1;
        hooks.armed(h);
    } else if (st.phase == 1) {
        if (flowTriggerMet(f, h, st.Check)) {
            flowStartBoss(f, h);
            st.pal1 = 0;
            st.phase = 2;
        }
    }
}

template <class Hooks = NoFlowHooks>
void flowEvent(const BossFlow& f, BossState& st, Host& h, std::int64_t event, std::int64_t parm1, const Hooks& hooks = {}) {
    h.script.Log(parm1);
    if (event == SC_EVENT_OBJECT) {
        flowCatchBoss(h, parm1, kFlowDoor, st.pal1);
    } else if (event == SC_EVENT_MON_DIE) {
        if (parm1 == kFlowBoss) {
            h.script.SetBossHPBar(0, kFlowBoss);
            h.script.SetBGM(f.bossDeathBgm);
        } else if (flowCounts(f, parm1)) {
            ++st.MonCount;
        }
    } else if (event == SC_EVENT_HUNT_FLAG) {
        h.script.SetGameFlagAll(-1, 1);
    }
    // Runs after every event, whatever its code.
    if (flowDoorDue(f, st.MonCount, st.Check)) {
        flowOpenDoor(f, h, kFlowDoor);
        hooks.doorOpened(h);
        st.Check = 1;
    }
}

}  // namespace ss
