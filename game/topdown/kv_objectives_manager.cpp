/*
 * Plays a list of objectives one at a time, with a delay before each and a banner after a
 * completed one. InitializeManager() starts the delay, update() counts it down and calls
 * NextObjective(), which activates the next entry and shows its panel. The objective reports back
 * through ObjectiveComplete(), which sends GameOver on an important failure or otherwise begins
 * the next delay through InitNextObjective(). actualObjective says whose turn it is, and
 * ObjectiveManagerActive tells a running objective from a pending one. prepare() must run before
 * these steps, so the entry points call it.
 */
#include "game/topdown/kv_objectives_manager.h"

#include "game/common/messages.h"
#include "game/topdown/kv_objective.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

RS_COMPONENT(KvObjectivesManager, "KvObjectivesManager") {
    using M = KvObjectivesManager;
    t.field("ObjectiveManagerActive", &M::ObjectiveManagerActive);
    t.field("delayTimer", &M::delayTimer);
    t.field("actualTimer", &M::actualTimer);
    t.field("delayTimerActive", &M::delayTimerActive);
    t.field("timeToShowCompleteMissionHUD", &M::timeToShowCompleteMissionHUD);
    t.field("complMissionHUDTimer", &M::complMissionHUDTimer);
    t.field("complMissionHUDVisible", &M::complMissionHUDVisible);
    t.field("startingObjective", &M::startingObjective);
    t.field("actualObjective", &M::actualObjective);
    t.field("allObjectivesClear", &M::allObjectivesClear);
    t.field("Objectives", &M::Objectives);
    t.field("objectivesHUD", &M::objectivesHUD);
    t.field("objectiveCompleteHUD", &M::objectiveCompleteHUD);
    t.field("actualObjectivesHUD", &M::actualObjectivesHUD);
    t.field("actualObjectivesTimerHUD", &M::actualObjectivesTimerHUD);
    t.field("actualTimerHUD", &M::actualTimerHUD);
    t.field("actualObjectiveCompleteHUD", &M::actualObjectiveCompleteHUD);
    t.field("OriginalObjectiveCompleteText", &M::OriginalObjectiveCompleteText);
    t.field("missionTitle", &M::missionTitle);
    t.field("missionDescription", &M::missionDescription);
}

namespace {

rs::Entity* child(rs::Entity* e, const char* path) {
    // Accepts null so that lookups can be chained: a missing background yields a missing title
    // rather than a null dereference.
    if (!e) return nullptr;
    rs::Transform* t = e->transform().find(path);
    return t ? &t->entity() : nullptr;
}

void setText(rs::Entity* e, const std::string& s) {
    if (e)
        if (auto* t = e->getComponentInChildren<rs::Text>(true)) t->text = s;
}

}  // namespace

KvObjective* KvObjectivesManager::current() const {
    // Out of range is a normal state: before the first objective the index is -1 when
    // startingObjective is 0.
    if (actualObjective < 0 || static_cast<size_t>(actualObjective) >= Objectives.size()) return nullptr;
    return Objectives[static_cast<size_t>(actualObjective)].get();
}

void KvObjectivesManager::start() {
    prepare();
}

void KvObjectivesManager::prepare() {
    // Several entry points call this, and a second pass would set actualObjective back to the
    // start.
    if (prepared_) return;
    prepared_ = true;
    rs::Engine& e = engine();
    // A panel already assigned is used as it is; the template is instantiated only when there is
    // none.
    if (rs::Entity* proto = objectivesHUD.get(); proto && !actualObjectivesHUD) {
        rs::Entity& hud = e.instantiate(*proto, rs::Vec3(0), rs::math::kIdentity, &entity());
        hud.setName("ObjectivesHUD");
        actualObjectivesHUD = &hud;
    }
    if (rs::Entity* hud = actualObjectivesHUD.get()) {
        hud->setActive(false);
        rs::Entity* back = child(hud, "WeaponBackground");
        // NextObjective() shows the panel only if both labels were found under these names.
        missionTitle = child(back, "MissionTitle");
        missionDescription = child(back, "MissionDescription");
        actualObjectivesTimerHUD = child(hud, "TimerBlackBox");
        actualTimerHUD = child(actualObjectivesTimerHUD.get(), "Timer");
        if (rs::Entity* box = actualObjectivesTimerHUD.get()) box->setActive(false);
    }
    if (rs::Entity* proto = objectiveCompleteHUD.get(); proto && !actualObjectiveCompleteHUD) {
        rs::Entity& banner = e.instantiate(*proto, rs::Vec3(0), rs::math::kIdentity, &entity());
        banner.setName("ObjectivesCompleteHUD");
        actualObjectiveCompleteHUD = &banner;
    }
    if (rs::Entity* banner = actualObjectiveCompleteHUD.get()) {
        // Saved as the fallback for objectives that bring no completion text.
        if (auto* t = banner->getComponentInChildren<rs::Text>(true)) OriginalObjectiveCompleteText = t->text;
        banner->setActive(false);
    }
    // One short of the start, because NextObjective() steps forward before it reads: 0 gives -1,
    // then 0.
    actualObjective = startingObjective - 1;
    // The objectives learn their manager here: one switched off before its own first frame would
    // otherwise have nobody to report to.
    for (const rs::Ref<KvObjective>& o : Objectives)
        if (KvObjective* obj = o.get()) {
            obj->objectivesManager = this;
            if (obj->transform().parent() != &transform()) obj->transform().setParent(&transform());
            obj->entity().setActive(false);
        }
}

void KvObjectivesManager::ResumeAt(int index) {
    // Prepared first, so that start() cannot replace the index later. ResumeAt(2) stores 1, and
    // the next NextObjective() opens entry 2.
    prepare();
    startingObjective = index;
    actualObjective = index - 1;
}

void KvObjectivesManager::InitializeManager() {
    prepare();
    // update() moves on only while this is false.
    ObjectiveManagerActive = false;
    delayTimerActive = true;
    actualTimer = delayTimer;
    engine().log().info("Reset timer");
}

void KvObjectivesManager::update() {
    const float dt = engine().time().deltaTime();
    if (delayTimerActive && actualTimer > 0) actualTimer -= dt;
    if (actualTimer <= 0 && !ObjectiveManagerActive) {
        delayTimerActive = false;
        NextObjective();
    }
    // Runs beside the start delay, so the banner may go before the next objective or be cut short
    // by it.
    if (complMissionHUDVisible) {
        complMissionHUDTimer -= dt;
        if (complMissionHUDTimer <= 0) ActivateObjectiveCompleteHUD(false, {});
    }
}

void KvObjectivesManager::NextObjective() {
    ActivateObjectiveCompleteHUD(false, {});
    // Set before the activation below: an objective that completes at once leads back to
    // InitializeManager(), which clears this flag, and setting it later would cancel the next
    // start.
    ObjectiveManagerActive = true;
    ++actualObjective;
    KvObjective* obj = current();
    if (!obj) return;
    obj->entity().setActive(true);
    obj->ActivateObjective();
    // An objective with nothing to do completes inside its activation; its panel stays hidden.
    if (obj->objectiveActive && actualObjectivesHUD && missionTitle && missionDescription) ActivateHUD(true);
}

void KvObjectivesManager::ActivateHUD(bool active) {
    const KvObjective* obj = current();
    if (obj) {
        setText(missionTitle.get(), obj->missionTitle);
        setText(missionDescription.get(), obj->missionDescription);
    }
    if (rs::Entity* hud = actualObjectivesHUD.get()) hud->setActive(active);
    // Read after activation, by which time a hold objective has switched useTimeLimit on.
    if (rs::Entity* box = actualObjectivesTimerHUD.get()) box->setActive(active && obj && obj->useTimeLimit);
}

void KvObjectivesManager::ActivateObjectiveCompleteHUD(bool visible, const std::string& text) {
    complMissionHUDVisible = visible;
    complMissionHUDTimer = visible ? timeToShowCompleteMissionHUD : 0;
    rs::Entity* banner = actualObjectiveCompleteHUD.get();
    if (!banner) return;
    if (visible) setText(banner, text.empty() ? OriginalObjectiveCompleteText : text);
    banner->setActive(visible);
}

void KvObjectivesManager::ObjectiveComplete(const std::string& name, bool isComplete) {
    rs::Engine& e = engine();
    if (rs::Entity* hud = actualObjectivesHUD.get()) hud->setActive(false);
    KvObjective* obj = current();
    if (obj) obj->entity().setActive(false);
    entity().sendMessageUpwards(msg::UpdateLastPlayerPosObjective, 0);
    // A failed objective that is not important falls through and the chain goes on, without a
    // banner.
    if (!isComplete && obj && obj->isImportant) {
        e.log().info("Objective failed {}", name);
        entity().sendMessageUpwards(msg::GameOver);
        return;
    }
    e.log().info("Objective Complete {}", name);
    if (isComplete)
        ActivateObjectiveCompleteHUD(true, obj ? obj->missionCompleteText : std::string());
    else
        ActivateObjectiveCompleteHUD(false, {});
    InitNextObjective();
}

void KvObjectivesManager::InitNextObjective() {
    // With 3 objectives, index 1 starts another delay (2 < 3) and index 2 finishes the list.
    if (actualObjective + 1 < static_cast<int>(Objectives.size())) {
        InitializeManager();
    } else {
        engine().log().info("All Objectives Compeleted");
        allObjectivesClear = true;
    }
}

}  // namespace game
