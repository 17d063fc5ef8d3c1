#pragma once
// Runs the objective chain of a single-player level and its HUD: the objectives panel (title,
// description, timer), the completion banner, a pause before each objective. It sits on the game
// setup's entity, which receives its "UpdateLastPlayerPosObjective" and "GameOver".
//
// The chain's first steps (the HUD, the start index, switching the objectives off) run once,
// from whichever comes first: the manager's own first frame or the game setup's
// `InitializeManager`. The setup sets the start index of a resumed level before it initialises
// the manager, so the chain resumes where it was lost whatever order the first frames run in.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvObjective;

class KvObjectivesManager : public rs::Component {
public:
    bool ObjectiveManagerActive = false;
    float delayTimer = 3;
    float actualTimer = 0;
    bool delayTimerActive = false;
    float timeToShowCompleteMissionHUD = 2;
    float complMissionHUDTimer = 0;
    bool complMissionHUDVisible = false;
    int startingObjective = 0;
    int actualObjective = -1;
    bool allObjectivesClear = false;
    std::vector<rs::Ref<KvObjective>> Objectives;
    rs::Ref<rs::Entity> objectivesHUD;         // template
    rs::Ref<rs::Entity> objectiveCompleteHUD;  // template
    rs::Ref<rs::Entity> actualObjectivesHUD;
    rs::Ref<rs::Entity> actualObjectivesTimerHUD;
    rs::Ref<rs::Entity> actualTimerHUD;
    rs::Ref<rs::Entity> actualObjectiveCompleteHUD;
    std::string OriginalObjectiveCompleteText;
    rs::Ref<rs::Entity> missionTitle;
    rs::Ref<rs::Entity> missionDescription;

    void start() override;
    void update() override;

    void InitializeManager();
    void NextObjective();
    void ActivateHUD(bool active);
    void ObjectiveComplete(const std::string& name, bool isComplete);
    void ActivateObjectiveCompleteHUD(bool visible, const std::string& text);
    void InitNextObjective();
    // Resumes the chain at objective `index` (a level reloaded after a loss).
    void ResumeAt(int index);

    KvObjective* current() const;

private:
    void prepare();
    bool prepared_ = false;
};

}  // namespace game
