/*
 * Runs the character selection screen, from joining to loading the first level. In a frame, update
 * lets players join, browse the characters, confirm or cancel, and then tries to launch, which
 * succeeds once the joined players have all confirmed. The state lives in parallel vectors indexed
 * by player, which start sizes and the other methods index, so start has to run first. Joins and
 * choices are also written to the shared KvPlayerSettings, and the level picked goes into
 * KvLevelSettings. The characters on show are disabled copies built by showPreview, while the
 * settings receive the templates.
 */
#include "game/topdown/kv_player_selection.h"

#include <cmath>

#include "game/kitweapons/kv_weapon.h"
#include "game/kitweapons/kv_weapon_list.h"
#include "game/topdown/kv_level_settings.h"
#include "game/topdown/kv_main_menu.h"
#include "game/topdown/kv_player_info.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_top_down_player_input.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace game {

RS_COMPONENT(KvPlayerSelection, "KvPlayerSelection") {
    using S = KvPlayerSelection;
    t.field("playersSettings", &S::playersSettings);
    t.field("weaponList", &S::weaponList);
    t.field("levelSettings", &S::levelSettings);
    t.field("playerSelectPos", &S::playerSelectPos);
    t.field("allPlayerPrefabs", &S::allPlayerPrefabs);
    t.field("actualPlayerPrefabs", &S::actualPlayerPrefabs);
    t.field("playerCount", &S::playerCount);
    t.field("playerReadyCount", &S::playerReadyCount);
    t.field("autoStartPlayer1", &S::autoStartPlayer1);
    t.field("actualPlayerSelected", &S::actualPlayerSelected);
    t.field("playersInGame", &S::playersInGame);
    t.field("characterSelected", &S::characterSelected);
    t.field("playerCtrlMap", &S::playerCtrlMap);
}

namespace {
constexpr const char* kStart[KvPlayerSelection::kMaxPlayers] = {"Player1Start", "Player2Start",
                                                                "Player3Start", "Player4Start"};
// Positions in playerCtrlMap, not input names; they must match the order of the map that
// KvPlayerSettings supplies.
constexpr int kHorizontal = 0, kUse = 11, kChangeWeapon = 13;
}  // namespace

// Starting from the default map lets inputName work even when no settings are assigned and start
// leaves the map alone.
KvPlayerSelection::KvPlayerSelection() : playerCtrlMap(KvPlayerSettings::defaultCtrlMap()) {}

// The first player uses the mapped name as it is, the others add their one-based number: an entry
// "Fire" reads "Fire" for index 0 and "Fire3" for index 2. A map too short for the position falls
// back to the default one, so name must be a valid position there.
std::string KvPlayerSelection::inputName(int index, int name) const {
    const std::string base = static_cast<size_t>(name) < playerCtrlMap.size()
                                 ? playerCtrlMap[static_cast<size_t>(name)]
                                 : KvPlayerSettings::defaultCtrlMap()[static_cast<size_t>(name)];
    return index == 0 ? base : base + std::to_string(index + 1);
}

// Returns a reference so that update can set and clear the player's flag in place.
bool& KvPlayerSelection::axisInUse(int index) {
    switch (index) {
        case 0:
            return m_isAxisInUse;
        case 1:
            return m_isAxisInUse2;
        case 2:
            return m_isAxisInUse3;
        default:
            return m_isAxisInUse4;
    }
}

int KvPlayerSelection::PlayerCap() const {
    const KvPlayerSettings* s = playersSettings.get();
    return s && s->TypeSelected == KvPlayerSettings::SinglePlayer ? 1 : kMaxPlayers;
}

void KvPlayerSelection::start() {
    if (KvLevelSettings* ls = levelSettings.get()) ls->actualLevel = 0;
    // A lost try's record belongs to the run before: a new selection starts afresh.
    if (KvPlayerInfo* info = KvPlayerInfo::player1.get()) info->loadPrevSettings = false;
    if (KvPlayerSettings* s = playersSettings.get()) {
        s->finalPlayerCount = 0;
        // The shipped settings cannot list the characters (each character points back at the
        // settings), so the screen's own list stands when the settings have none.
        if (!s->availableCharacters.empty()) allPlayerPrefabs = s->availableCharacters;
        playerCtrlMap = s->playerCtrlMap;
        s->playersInGame.assign(kMaxPlayers, false);
        s->selectedCharacters.assign(kMaxPlayers, nullptr);
    }
    // These must have their full size before the Join at the end of start, which indexes them.
    // Clearing characterSelected together with playerReadyCount keeps the two in step.
    actualPlayerSelected.assign(kMaxPlayers, 0);
    playersInGame.assign(kMaxPlayers, false);
    characterSelected.assign(kMaxPlayers, false);
    actualPlayerPrefabs.assign(kMaxPlayers, nullptr);
    playerCount = 0;
    playerReadyCount = 0;
    if (autoStartPlayer1) Join(0);
}

void KvPlayerSelection::Join(int index) {
    if (index < 0 || index >= kMaxPlayers || playersInGame[static_cast<size_t>(index)]) return;
    // The cap counts players, not indices: in single-player mode whichever start button comes
    // first takes the only place, and later ones are ignored.
    if (playerCount >= PlayerCap()) return;
    // Character 0 matches the actualPlayerSelected value that start assigned, so what is shown is
    // what Confirm would take.
    showPreview(index, 0);
    playersInGame[static_cast<size_t>(index)] = true;
    if (KvPlayerSettings* s = playersSettings.get()) s->playersInGame[static_cast<size_t>(index)] = true;
    playerCount += 1;
    // This is a count, not the highest index: if only players 0 and 2 join, it is 2 while the
    // flags at 0 and 2 are set.
    if (KvPlayerSettings* s = playersSettings.get()) s->finalPlayerCount = playerCount;
}

void KvPlayerSelection::Browse(int index, int step) {
    const int n = static_cast<int>(allPlayerPrefabs.size());
    if (n == 0 || step == 0) return;
    int& c = actualPlayerSelected[static_cast<size_t>(index)];
    // Only the sign of step matters. Adding n before the second remainder wraps negatives, since
    // C++ keeps the sign: with 5 characters, stepping back from 0 gives -1, then 4; stepping on
    // from 4 gives 0.
    c = ((c + (step > 0 ? 1 : -1)) % n + n) % n;
    // The old preview goes at once, before its successor is built on the same spot and overwrites
    // the reference to it.
    if (rs::Entity* old = actualPlayerPrefabs[static_cast<size_t>(index)].get())
        engine().destroyImmediate(*old);
    showPreview(index, c);
}

void KvPlayerSelection::Confirm(int index) {
    const size_t i = static_cast<size_t>(index);
    const int c = actualPlayerSelected[i];
    // An empty list entry or an index outside the list leaves chosen null, so the player cannot
    // become ready on it and has to browse on.
    rs::Entity* chosen = c >= 0 && static_cast<size_t>(c) < allPlayerPrefabs.size()
                             ? allPlayerPrefabs[static_cast<size_t>(c)].get()
                             : nullptr;
    // A second press confirms nothing more: the ready count is the players confirmed.
    if (characterSelected[i] || !chosen) return;
    characterSelected[i] = true;
    playerReadyCount += 1;
    KvPlayerSettings* s = playersSettings.get();
    // Stores the template from the list, not the preview, which has its components switched off.
    if (s) s->selectedCharacters[i] = chosen;
    if (index < static_cast<int>(playerSelectPos.size()) && s)
        if (rs::Entity* spot = playerSelectPos[i].get())
            if (auto* text = spot->getComponentInChildren<rs::Text>(true)) text->color = s->SelectedTextColor;
}

void KvPlayerSelection::Cancel(int index) {
    const size_t i = static_cast<size_t>(index);
    // Without this test, a cancel from a player who never confirmed would lower playerReadyCount
    // below the number of confirmed players.
    if (!characterSelected[i]) return;
    characterSelected[i] = false;
    playerReadyCount -= 1;
    KvPlayerSettings* s = playersSettings.get();
    if (s) s->selectedCharacters[i] = nullptr;
    if (index < static_cast<int>(playerSelectPos.size()) && s)
        if (rs::Entity* spot = playerSelectPos[i].get())
            if (auto* text = spot->getComponentInChildren<rs::Text>(true))
                text->color = s->UnselectedTextColor;
}

int KvPlayerSelection::FirstLevelIndex(int count) {
    const KvLevelSettings* ls = levelSettings.get();
    // Level 0 is also the answer when there is nothing to choose between. TryLaunch uses the
    // result as an index without checking it, so it must stay below count.
    if (count <= 1 || !ls || !ls->selectRandomLevel) return 0;
    return engine().random().range(0, count);
}

bool KvPlayerSelection::TryLaunch() {
    // The test for zero matters: before anyone joins both counts are 0 and equal, which would
    // otherwise launch an empty match.
    if (playerCount <= 0 || playerCount != playerReadyCount) return false;
    KvLevelSettings* ls = levelSettings.get();
    const KvPlayerSettings* s = playersSettings.get();
    if (!ls) return false;
    const std::vector<std::string>* list =
        ls->LevelsOfMode(s ? s->TypeSelected : KvPlayerSettings::SinglePlayer);
    if (!list || list->empty()) return false;
    const int index = FirstLevelIndex(static_cast<int>(list->size()));
    // The index is recorded before the load is requested, so actualLevel already names the level
    // being loaded.
    ls->actualLevel = index;
    engine().scenes().load((*list)[static_cast<size_t>(index)]);
    return true;
}

void KvPlayerSelection::showPreview(int x, int c) {
    rs::Engine& e = engine();
    // Without a spot or a template nothing is built, but Join still counts the player.
    if (x < 0 || static_cast<size_t>(x) >= playerSelectPos.size()) return;
    rs::Entity* spot = playerSelectPos[static_cast<size_t>(x)].get();
    rs::Entity* proto = c >= 0 && static_cast<size_t>(c) < allPlayerPrefabs.size()
                            ? allPlayerPrefabs[static_cast<size_t>(c)].get()
                            : nullptr;
    if (!spot || !proto) return;
    rs::Entity& made =
        e.instantiate(*proto, spot->transform().position(), spot->transform().rotation(), &entity());
    // The controller may sit on a child of the template. That child is then the character, and the
    // entity around it is only a wrapper, dropped at the end.
    KvTopDownCharController* ctrl = made.getComponentInChildren<KvTopDownCharController>(true);
    rs::Entity* character = ctrl ? &ctrl->entity() : &made;
    // Browse destroys what is stored here, so it must be the character and not the wrapper, which
    // does not outlive this method.
    actualPlayerPrefabs[static_cast<size_t>(x)] = character;
    KvTopDownCharInventory* inv = character->getComponent<KvTopDownCharInventory>();
    const KvPlayerSettings* s = playersSettings.get();
    // Each spot shows its player's colour, as the match will; a single player keeps the
    // character's own.
    if (inv && s && s->TypeSelected != KvPlayerSettings::SinglePlayer)
        inv->SetPlayerColors(KvTopDownCharInventory::PerPlayerColors, x, s);
    if (auto* text = spot->getComponentInChildren<rs::Text>(true)) {
        text->text = "Player " + std::to_string(x + 1) + "\n" + (inv ? inv->characterName : std::string());
        if (s) text->color = s->UnselectedTextColor;
    }
    // Frozen: under the spot, no HUD or ring, nothing that reads input or moves.
    if (character != &made) character->transform().setParent(&spot->transform(), true);
    for (const char* hidden : {"HUD", "PlayerSelection", "Ring"})
        if (rs::Transform* child = character->transform().find(hidden)) child->entity().setActive(false);
    if (ctrl) ctrl->setEnabled(false);
    if (auto* input = character->getComponent<KvTopDownPlayerInput>()) input->setEnabled(false);
    // Kinematic, so that gravity and collisions do not move the character off its spot.
    if (auto* rb = character->getComponent<rs::Rigidbody>()) rb->setKinematic(true);
    const KvWeaponList* list = weaponList.get();
    // The preview holds the second weapon of the list, or the first when the list has just one;
    // with an empty list the hand stays empty.
    rs::Entity* weaponProto = list && list->weapons.size() > 1 ? list->weapons[1].get()
                              : list && !list->weapons.empty() ? list->weapons[0].get()
                                                               : nullptr;
    rs::Entity* hand = inv ? inv->WeaponR.get() : nullptr;
    if (weaponProto && hand) {
        rs::Entity& w = e.instantiate(*weaponProto, hand);
        w.transform().setLocalPosition(rs::Vec3(0));
        w.transform().setLocalRotation(rs::math::fromEuler({90, 0, 0}));
        if (auto* kv = w.getComponent<KvWeapon>()) {
            kv->TurnOffLaser();
            kv->setEnabled(false);
        }
        // Points the character's arm at the grip of this weapon copy, if the weapon has a child
        // named "ArmIK".
        if (inv)
            if (rs::Transform* ik = w.transform().find("ArmIK")) inv->ArmIKTarget = &ik->entity();
    }
    if (inv) inv->setEnabled(false);
    // The wrapper may go only now that the character has been moved under the spot; destroyed
    // earlier, it would take the character with it.
    if (character != &made) e.destroy(made);
}

void KvPlayerSelection::update() {
    rs::Input& in = engine().input();
    // 1. Join.
    for (int k = 0; k < kMaxPlayers; ++k)
        if (!playersInGame[static_cast<size_t>(k)] && in.getButtonDown(kStart[k])) Join(k);
    // 2. Browse, once per push of the stick.
    for (int k = 0; k < kMaxPlayers; ++k) {
        // A confirmed player is skipped, so the choice stays fixed until Cancel clears the flag.
        if (!playersInGame[static_cast<size_t>(k)] || characterSelected[static_cast<size_t>(k)]) continue;
        const float h = in.getAxisRaw(inputName(k, kHorizontal));
        bool& inUse = axisInUse(k);
        // Two thresholds make a held stick count once: reaching kPush steps and sets the flag, and
        // no further step follows until the stick falls below kRearm.
        if (!inUse && std::fabs(h) >= KvMainMenu::kPush) {
            Browse(k, h > 0 ? 1 : -1);
            inUse = true;
        } else if (inUse && std::fabs(h) < KvMainMenu::kRearm) {
            inUse = false;
        }
    }
    // 3. Confirm and cancel.
    for (int k = 0; k < kMaxPlayers; ++k) {
        if (!playersInGame[static_cast<size_t>(k)]) continue;
        // Confirm runs before Cancel, so pressing both in one frame leaves the player unconfirmed
        // when the launch test runs.
        if (in.getButtonDown(inputName(k, kUse))) Confirm(k);
        if (in.getButtonDown(inputName(k, kChangeWeapon))) Cancel(k);
    }
    // 4. Launch.
    TryLaunch();
}

}  // namespace game
