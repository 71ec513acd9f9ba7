#pragma once
// AmmoManager: the level's budget (rounds and hits needed, picked from
// per-level lists by the saved level) and its win and fail flags.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class AmmoManager : public Component {
    QUORVEL_COMPONENT(AmmoManager, Component)
public:
    // The most recently enabled manager.
    static inline Ref<AmmoManager> instance;

    int levelPref = 0;
    std::vector<int> TotalCurrentAmmo;
    std::vector<int> TotalNoObjectToShoot;
    int FinalAmmo = 0;
    int FinalNoObjectToShoots = 0;
    bool isWin = false;
    bool isFail = false;
    // Read the level from the Challenge grid's key (the Challenge scene); see GamePlay.
    bool levelFromChallenge = false;

    void onEnable() override;
};

}  // namespace quorvel
