#pragma once
// A host that records nothing and answers every query with 0 (Script.CheckRect with -1, nobody inside): what a stage costs by itself.
#include "host/contract.hpp"

namespace ss {

class NullHost final : public Script, public NPC, public Game {
public:
    Host host() { return Host{*this, *this, *this}; }

    void LoadMap(std::string_view) override {}
    void SetScriptDir(std::string_view) override {}
    void SetStartPos(int, int, int) override {}
    void SetLocationName(std::string_view) override {}
    void SetMapBGLayer(int, std::string_view, int, int, double) override {}
    void SetMapBGColor(int, int, int, int) override {}
    void SetBGM(int) override {}
    void CreateMon(int, int, int, int) override {}
    void SetFinalBoss(int) override {}
    void SetScrollRect(int, int, int, int) override {}
    void SetObjectAction(int, int, int, int) override {}
    void SetEnemyDirection(int, int) override {}
    void SetDeathTimer(int, int) override {}
    void WeatherEffect(int, int) override {}
    int CheckRectAll(int, int, int, int) override { return 0; }
    void RegisterCore(std::string_view, int) override {}
    void SetBossHPBar(int, int) override {}
    void CommonMes(int) override {}
    void SetGameFlagAll(int, int) override {}
    void Log(std::int64_t) override {}
    int CanDoStory() override { return 0; }
    void Tutorial(int) override {}
    void AddFreeTile(std::string_view, int, int, int) override {}
    void SetOutPos(int, int) override {}
    void SetOutScrollRect(int, int, int, int, int) override {}
    int CheckRect(int, int, int, int) override { return -1; }
    void WarpAction(int) override {}
    int GetRand(int) override { return 0; }
    void SetStartPos2(int, int, int) override {}
    int GetMajor() override { return 0; }
    void EnableDrawMon(int) override {}
    void SetFocus(int) override {}
    void SetFocus2(int, int, int) override {}
    void SetDelay(int) override {}
    void ShakeCamera(int) override {}
    void SetEffect(int, int, int) override {}
    void Mes(std::string_view) override {}
    void MesEnd() override {}
    void Name(int, int, int) override {}
    void Name2(std::string_view) override {}
    void FadeIn(int, int, int) override {}
    void FadeOut() override {}
    void PlaySound(std::string_view) override {}
    void End() override {}
    void Create(int, int, int, int, int, int, int) override {}
    void SetDirection(int, int) override {}
    void SetPosAllPlayer(int, int, int) override {}
    void SetVisible(int, int) override {}
    void Move(int, int, int) override {}
    void Jump(int, int, int, int) override {}
    void Init(int) override {}
    void Init(int, int, int, int, int) override {}
    void Init(int, int, int, int, int, int, int) override {}
    void Hold(int) override {}
    void StoryTimer(int) override {}
    void StorySetSuccess(int) override {}
    void Coin_Create(int, int) override {}
};

}  // namespace ss
