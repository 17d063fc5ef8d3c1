#pragma once
// A component that counts the named messages reaching its entity, for the campaign tests.
#include "platform/core/component.h"

namespace campaigntest {

// Counts the named messages that reach its entity.
class Listener : public rs::Component {
public:
    int collected = 0, pickedUp = 0, setActive = 0, stopUse = 0, gameOver = 0, lastPos = 0;
    void Collected() { ++collected; }
    void PickedUp() { ++pickedUp; }
    void SetActive() { ++setActive; }
    void StopUse() { ++stopUse; }
    void GameOver() { ++gameOver; }
    void LastPos(int) { ++lastPos; }
};
}  // namespace campaigntest
