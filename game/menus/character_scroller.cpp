/*
 * Runs the shop's carousel: copies of the character templates stand in a row, and the one nearest
 * centerPoint is the current one. A drag shifts the row in update(); the release picks the nearest
 * character and starts a glide that centres it, after which it spins. currentCharacter drives the
 * price, the buttons, buying and selecting, while lastCurrentCharacter shows whether the choice
 * changed. Glide and spin are routines whose handles are kept, so a new drag can stop them before
 * they work against it.
 */
#include "game/menus/character_scroller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/common/messages.h"
#include "game/common/saturating.h"
#include "game/common/scenes.h"
#include "game/common/settings_keys.h"
#include "game/menus/character.h"
#include "game/menus/character_manager.h"
#include "game/menus/coin_manager.h"
#include "game/menus/sound_manager.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(CharacterScroller, "CharacterScroller") {
    t.field("minScale", &CharacterScroller::minScale);
    t.field("maxScale", &CharacterScroller::maxScale);
    t.field("characterSpace", &CharacterScroller::characterSpace);
    t.field("moveForwardAmount", &CharacterScroller::moveForwardAmount);
    t.field("swipeThresholdX", &CharacterScroller::swipeThresholdX);
    t.field("swipeThresholdY", &CharacterScroller::swipeThresholdY);
    t.field("rotateSpeed", &CharacterScroller::rotateSpeed);
    t.field("snapTime", &CharacterScroller::snapTime);
    t.field("resetRotateSpeed", &CharacterScroller::resetRotateSpeed);
    t.field("scrollSpeedFactor", &CharacterScroller::scrollSpeedFactor);
    t.field("centerPoint", &CharacterScroller::centerPoint);
    t.field("originalScale", &CharacterScroller::originalScale);
    t.field("originalRotation", &CharacterScroller::originalRotation);
    t.field("totalCoins", &CharacterScroller::totalCoins);
    t.field("priceText", &CharacterScroller::priceText);
    t.field("priceImg", &CharacterScroller::priceImg);
    t.field("selectButon", &CharacterScroller::selectButon);
    t.field("unlockButton", &CharacterScroller::unlockButton);
    t.field("lockButton", &CharacterScroller::lockButton);
    t.field("lockColor", &CharacterScroller::lockColor);
    t.field("listCharacter", &CharacterScroller::listCharacter);
    t.field("currentCharacter", &CharacterScroller::currentCharacter);
    t.field("lastCurrentCharacter", &CharacterScroller::lastCurrentCharacter);
    t.field("startPos", &CharacterScroller::startPos);
    t.field("endPos", &CharacterScroller::endPos);
    t.field("startTime", &CharacterScroller::startTime);
    t.field("endTime", &CharacterScroller::endTime);
    t.field("isCurrentCharacterRotating", &CharacterScroller::isCurrentCharacterRotating);
    t.field("hasMoved", &CharacterScroller::hasMoved);
    t.field("audio", &CharacterScroller::audio);
    t.field("audioC", &CharacterScroller::audioC);
    t.message(msg::UnlockButton, &CharacterScroller::UnlockButton);
    t.message(msg::SelectButton, &CharacterScroller::SelectButton);
    t.message(msg::addMoeny, &CharacterScroller::addMoeny);
}

namespace {

const rs::Color kWhite{1, 1, 1, 1};

// Switches the button's whole entity on or off; a button that is not assigned is skipped.
void setShown(const rs::Ref<rs::Button>& button, bool shown) {
    if (rs::Button* b = button.get()) b->entity().setActive(shown);
}

}  // namespace

void CharacterScroller::start() {
    lockColor.a = 0;
    CharacterManager* manager = CharacterManager::Instance.get();
    if (!manager || manager->characters.empty()) {
        engine().log().warning(
            "CharacterScroller: no CharacterManager with characters is running; the carousel is empty");
    } else {
        const int count = static_cast<int>(manager->characters.size());
        // The clamped index is the slot that starts at the centre, so the shop opens on the same
        // character a level would play.
        const int k = CharacterManager::clampedIndex(manager->CurrentCharacterIndex(), count);
        const rs::Quat rest = rs::math::fromEuler(originalRotation);
        rs::Entity* centred = nullptr;
        for (int i = 0; i < count; ++i) {
            rs::Entity* original = manager->characters[static_cast<size_t>(i)].get();
            if (!original) {
                engine().log().warning("CharacterScroller: character template {} is missing", i);
                continue;
            }
            rs::Entity& copy = engine().instantiate(*original, centerPoint, rest);
            Character* character = copy.getComponent<Character>();
            // The number is the template's index, not the place in listCharacter. When a template
            // is missing the two differ, and SelectButton() has to store the template's index.
            if (character) character->characterSequenceNumber = i;
            listCharacter.emplace_back(&copy);
            copy.transform().setLocalScale(originalScale);
            // Slots are counted from the selected one: with k = 2, character 0 stands two spaces
            // to the left and character 3 one space to the right.
            copy.transform().setPosition(centerPoint +
                                         rs::Vec3(characterSpace * static_cast<float>(i - k), 0, 0));
            if (character) character->Tint(character->IsUnlocked() ? kWhite : lockColor);
            copy.transform().setParent(&transform(), true);
            if (i == k) centred = &copy;
        }
        if (!centred && !listCharacter.empty()) centred = listCharacter.front().get();
        currentCharacter = centred;
        if (centred) {
            centred->transform().setLocalScale(originalScale * maxScale);
            centred->transform().translate({0, 0, moveForwardAmount}, rs::Space::World);
        }
        // Null differs from any centred character, so the first update() sets up the buttons.
        lastCurrentCharacter = nullptr;
        beginRotation();
    }
    if (rs::Text* label = totalCoins.get())
        label->text = "$" + std::to_string(coinsAfter(engine().settings().getInt(keys::Coins, 0), 0));
    if (Tovek::CoinManager* wallet = Tovek::CoinManager::Instance.get()) wallet->Reset();
}

// Folds touch and mouse into one pointer. The first touch wins while there is one, and the mouse
// is read only without it. A cancelled touch counts as a release, so an interrupted drag still
// snaps into place.
CharacterScroller::Pointer CharacterScroller::primaryPointer() const {
    const rs::Input& input = engine().input();
    Pointer p;
    if (const rs::Touch* t = input.touch(0)) {
        p.down = t->phase == rs::TouchPhase::Began;
        p.held = t->phase == rs::TouchPhase::Moved || t->phase == rs::TouchPhase::Stationary;
        p.up = t->phase == rs::TouchPhase::Ended || t->phase == rs::TouchPhase::Canceled;
        p.position = t->position;
    } else {
        p.down = input.getMouseButtonDown(0);
        p.held = input.getMouseButton(0);
        p.up = input.getMouseButtonUp(0);
        p.position = input.mousePosition();
    }
    return p;
}

void CharacterScroller::update() {
    const float now = static_cast<float>(engine().time().time());
    const Pointer pointer = primaryPointer();
    if (pointer.down) {
        startPos = {pointer.position, 0};
        startTime = now;
        // Until the pointer travels far enough to scroll, a press is only a tap, and its release
        // starts no snap.
        hasMoved = false;
    } else if (pointer.held) {
        endPos = {pointer.position, 0};
        endTime = now;
        const float dx = startPos.x - endPos.x;
        const float elapsed = endTime - startTime;
        // No game time between the two positions (a paused game): there is no speed to scroll
        // by, so the travel waits for the next frame that has time in it.
        if (std::abs(dx) >= swipeThresholdX && std::abs(startPos.y - endPos.y) <= swipeThresholdY &&
            elapsed > 0) {
            hasMoved = true;
            // The character turns back to its rest pose while it is dragged. stopRotation() clears
            // the flag, so this happens once per drag and not on every frame of it.
            if (isCurrentCharacterRotating) stopRotation(true);
            // The finger has the carousel now; a glide still running from the last release
            // would otherwise keep pushing and leave the next snap off centre.
            engine().routines().stop(snapRoutine_);
            // Pointer speed in screen units per second, divided by ten: 50 units in 0.1 seconds
            // gives 50. The sign is carried by `direction`, since a positive dx means the pointer
            // went left and the row must follow it.
            const float speed = std::abs(dx) / elapsed / 10.0f;
            const rs::Vec3 direction = dx >= 0 ? rs::Vec3(-1, 0, 0) : rs::Vec3(1, 0, 0);
            const rs::Vec3 m = direction * speed * scrollSpeedFactor * engine().time().deltaTime();
            for (const rs::Ref<rs::Entity>& c : listCharacter)
                if (rs::Entity* e = c.get()) moveAndScale(*e, m);
            // The next stretch is measured from here. Travel below the threshold does not reach
            // this line, so slow movement adds up over several frames until it is enough to
            // scroll.
            startPos = endPos;
            startTime = endTime;
        }
    }
    if (pointer.up && hasMoved) {
        // Remembered before the new choice is made: the snap and the buttons both compare the two
        // to see whether another character took the centre.
        lastCurrentCharacter = currentCharacter;
        currentCharacter = nearestToCenter();
        if (rs::Entity* c = currentCharacter.get()) {
            // Two glides at once would both push the row and carry it past the centre.
            engine().routines().stop(snapRoutine_);
            // The distance is signed: a character at x = -2 with the centre at 0 gives +2, which
            // moves the row to the right.
            snapRoutine_ = startRoutine(SnapAndRotate(centerPoint.x - c->transform().position().x));
        }
    }

    const int coins = walletCoins();
    if (rs::Text* label = totalCoins.get()) label->text = "$" + std::to_string(coins);
    Character* c = centred();
    // With no character centred, the price and the buttons keep their last state.
    if (!c) return;
    const bool showPrice = !c->isFree;
    if (rs::Text* t = priceText.get()) {
        t->entity().setActive(showPrice);
        if (showPrice) t->text = std::to_string(c->price);
    }
    if (rs::Image* img = priceImg.get()) img->entity().setActive(showPrice);
    // The buttons also follow the balance: coins that arrive while a character stays centred
    // (the video reward) must turn its lock into a buy button.
    if (currentCharacter != lastCurrentCharacter || coins != buttonsShownForCoins_) refreshButtons(*c, coins);
}

// Leaves exactly one of the three buttons wanted: select for an owned character, buy when the
// balance covers the price, lock otherwise. The balance is recorded first, so update() can tell
// when it has changed since.
void CharacterScroller::refreshButtons(Character& c, int coins) {
    buttonsShownForCoins_ = coins;
    if (c.IsUnlocked()) {
        setShown(unlockButton, false);
        setShown(lockButton, false);
        setShown(selectButon, true);
    } else {
        setShown(selectButon, false);
        // Equality is enough, the same limit Character::Unlock() applies: at a price of 500, a
        // balance of 500 can buy and 499 cannot.
        const bool affordable = coins >= c.price;
        setShown(unlockButton, affordable);
        setShown(lockButton, !affordable);
    }
}

int CharacterScroller::walletCoins() {
    if (Tovek::CoinManager* wallet = Tovek::CoinManager::Instance.get()) return wallet->Coins();
    // Without a wallet the stored balance is read the same way start() reads it, so the label does
    // not depend on which source is present.
    return coinsAfter(engine().settings().getInt(keys::Coins, 0), 0);
}

Character* CharacterScroller::centred() const {
    rs::Entity* e = currentCharacter.get();
    return e ? e->getComponent<Character>() : nullptr;
}

// Compares distances along x only, since depth changes with the carousel's own zoom. On a tie the
// earlier character in the list wins, and the result is null when no copy is left.
rs::Entity* CharacterScroller::nearestToCenter() const {
    rs::Entity* best = nullptr;
    float bestDistance = 0;
    for (const rs::Ref<rs::Entity>& c : listCharacter) {
        rs::Entity* e = c.get();
        if (!e) continue;
        const float d = std::abs(e->transform().position().x - centerPoint.x);
        if (!best || d < bestDistance) best = e, bestDistance = d;
    }
    return best;
}

// Moves one character by `m` and derives its size and depth from where it lands. With
// characterSpace 4, half is 2; a character 1 away from the centre gets f = 0.5, so its scale is
// midway between minScale and maxScale and it stands half of moveForwardAmount forward. Depth is
// set, not added to, so repeated moves build up no drift in z.
void CharacterScroller::moveAndScale(rs::Entity& character, const rs::Vec3& m) const {
    rs::Transform& t = character.transform();
    rs::Vec3 p = t.position() + m;
    const float d = std::abs(p.x - centerPoint.x);
    const float half = characterSpace * 0.5f;
    // A spacing of zero never enters this branch, which keeps the division by `half` from dividing
    // by zero. At exactly `half` the factor would be 0, so size and depth meet the other branch
    // without a jump.
    if (d < half) {
        const float f = 1 - d / half;
        t.setLocalScale(originalScale * (minScale + (maxScale - minScale) * f));
        p.z = centerPoint.z + moveForwardAmount * f;
    } else {
        t.setLocalScale(originalScale * minScale);
        p.z = centerPoint.z;
    }
    t.setPosition(p);
}

bool CharacterScroller::snapping() const {
    return engine().routines().running(snapRoutine_);
}

// Glides the whole row by snapDistance in about snapTime seconds, then sees to the spin. For -3
// and 0.5 seconds the speed is 6 and the sign -1, so a frame of 0.1 seconds moves the row by -0.6.
rs::Routine CharacterScroller::SnapAndRotate(float snapDistance) {
    const float a = std::abs(snapDistance);
    // A character already at the centre needs no glide or tick sound, and the sign below would
    // divide by zero.
    if (a > 0) {
        const float snapSpeed = a / snapTime;
        const float sign = snapDistance / a;
        float moved = 0;
        if (Tovek::SoundManager* sounds = Tovek::SoundManager::Instance.get())
            sounds->PlaySound(sounds->tick, true, 1);
        while (std::abs(moved) < a) {
            const float r = std::abs(a - std::abs(moved));
            // Limited to the distance left, so a long frame cannot overshoot: with 0.2 to go, a
            // step of 0.6 is cut to 0.2.
            const float step = std::clamp(sign * snapSpeed * engine().time().deltaTime(), -r, r);
            // Every character takes the same step, which keeps the spacing while each one's size
            // and depth follow its new place.
            for (const rs::Ref<rs::Entity>& c : listCharacter)
                if (rs::Entity* e = c.get()) moveAndScale(*e, {step, 0, 0});
            moved += step;
            co_await rs::NextFrame();
        }
    }
    // The spin starts over when another character was chosen or when the drag had stopped it. If
    // the same one is still spinning it is left alone.
    if (currentCharacter != lastCurrentCharacter || !isCurrentCharacterRotating) {
        stopRotation(false);
        beginRotation();
    }
}

void CharacterScroller::beginRotation() {
    // The old spin ends first, so no more than one tracked spin runs and a character that left the
    // centre stops turning.
    engine().routines().stop(rotateCoroutine);
    isCurrentCharacterRotating = false;
    rotateCoroutine = startRoutine(CRRotateCharacter(currentCharacter));
    isCurrentCharacterRotating = true;
}

void CharacterScroller::stopRotation(bool reset) {
    engine().routines().stop(rotateCoroutine);
    rotateCoroutine = {};
    isCurrentCharacterRotating = false;
    // Acts on the character that is current at this moment. Callers that want the old one turned
    // back must do so before changing currentCharacter.
    if (reset) startRoutine(CRResetCharacterRotation(currentCharacter));
}

// The reference is passed by value because the routine outlives the call, and a later change of
// currentCharacter must not redirect it. The spin ends by itself once the entity is gone.
rs::Routine CharacterScroller::CRRotateCharacter(rs::Ref<rs::Entity> character) {
    while (rs::Entity* e = character.get()) {
        e->transform().rotate(rs::Vec3(0, rotateSpeed * engine().time().deltaTime(), 0), rs::Space::Self);
        co_await rs::NextFrame();
    }
}

rs::Routine CharacterScroller::CRResetCharacterRotation(rs::Ref<rs::Entity> character) {
    rs::Entity* e = character.get();
    if (!e) co_return;
    const rs::Vec3 s = e->transform().eulerAngles();
    const rs::Vec3 target = originalRotation;
    // The time follows from the yaw alone: from 90 degrees to 0 at 180 degrees per second it takes
    // half a second. All three angles are blended over that time, and with no yaw difference the
    // loop is skipped.
    const float duration = std::abs(target.y - s.y) / resetRotateSpeed;
    float t = 0;
    while (t < duration) {
        t += engine().time().deltaTime();
        // Capped at 1, so the last step lands exactly on the rest rotation even when the frame
        // runs past the duration.
        const float f = std::min(t / duration, 1.0f);
        // Looked up again each frame, since the character may be destroyed while the routine
        // waits.
        if (rs::Entity* live = character.get())
            live->transform().setRotation(rs::math::fromEuler(s + (target - s) * f));
        else
            co_return;
        co_await rs::NextFrame();
    }
}

void CharacterScroller::UnlockButton() {
    Character* c = centred();
    // A refused purchase leaves the tint and the buttons as they were.
    if (!c || !c->Unlock()) return;
    c->Tint(kWhite);
    setShown(unlockButton, false);
    setShown(selectButon, true);
}

void CharacterScroller::SelectButton() {
    Character* c = centred();
    if (!c) return;
    if (rs::AudioSource* source = audio.get()) source->playOneShot(audioC);
    const int chosen = c->characterSequenceNumber;
    // "Player" first, so the flush that storing the current character makes writes both.
    engine().settings().setInt(keys::Player, chosen);
    if (CharacterManager* manager = CharacterManager::Instance.get())
        manager->setCurrentCharacterIndex(chosen);
    else
        engine().settings().setInt(CharacterManager::CURRENT_CHARACTER_KEY, chosen);
    // The choice is stored before the wait, so the delay holds back only the change of scene.
    startRoutine(Exit());
}

rs::Routine CharacterScroller::Exit() {
    co_await rs::Seconds(1.0);
    engine().scenes().load(scenes::Menu);
}

void CharacterScroller::addMoeny() {
    if (!videoHandler_) {
        // The handler holds a reference instead of `this`, because the video may finish after the
        // carousel is gone.
        rs::Ref<CharacterScroller> self = this;
        videoHandler_ = [self](QN::AdState state) {
            // Any other outcome of the video pays nothing.
            if (state != QN::SUCC) return;
            // The wallet writes through to the stored balance, so this one call is the whole
            // reward; adding to the store as well would pay it twice.
            if (Tovek::CoinManager* wallet = Tovek::CoinManager::Instance.get()) {
                wallet->AddCoins(kVideoReward);
            } else if (CharacterScroller* s = self.get()) {
                rs::Settings& settings = s->engine().settings();
                settings.setInt(keys::Coins, coinsAfter(settings.getInt(keys::Coins, 0), kVideoReward));
            }
        };
    }
    QN::Sdk::showVideo(videoHandler_);
}

}  // namespace game
