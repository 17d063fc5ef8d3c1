/*
 * Runs the shared frame of a gun: aiming, animator flags, melee and grenade keys, magazine,
 * firing, holster, reload and movement. Derived guns register their sights and reload states,
 * override steps where they differ, and build their shots from the helpers at the end. Restarting
 * an animation feeds back into the logic, because AnimationCheck reads the animator's state into
 * the flags that later steps test. The empty state is shared too: magazineState sets outOfAmmo,
 * and refill clears it as it fills the magazine. Work that has to wait, such as an automatic
 * reload or switching off the flash light, runs in routines.
 */
#include "game/fpweapons/gun_script_base.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/random_ranges.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

namespace {
// HUD texts and renderers are optional on a gun, so these helpers quietly skip a reference that is
// not set.
void setText(const rs::Ref<rs::Text>& t, const std::string& s) {
    if (rs::Text* text = t.get()) text->text = s;
}
void show(rs::Renderer* r, bool visible) {
    if (r) r->setEnabled(visible);
}
template <class R>
void show(const rs::Ref<R>& r, bool visible) {
    show(static_cast<rs::Renderer*>(r.get()), visible);
}
}  // namespace

// ---- sights ---------------------------------------------------------------------------------

void GunScriptBase::addIronSights() {
    // A sight holds pointers to the gun's own settings rather than copies, so a change to
    // ironSights or its field of view takes effect on the next frame. The null reticle tells aim
    // that there is no sprite to show.
    sights_.push_back({&ironSights, &ironSightsAimFOV, "Aim", "Aim Fire", nullptr});
}

// Here n runs from 1 to 4 and is not checked; addScope(3) picks index 2. Sights are later handled
// in the order they were added.
void GunScriptBase::addScope(int n) {
    auto& w = WeaponAttachmentRenderers;
    const Sight scopes[4] = {
        {&scope1, &scope1AimFOV, "Aim Scope 1", "Aim Fire Scope 1", &w.scope1SpriteRenderer},
        {&scope2, &scope2AimFOV, "Aim Scope 2", "Aim Fire Scope 2", &w.scope2SpriteRenderer},
        {&scope3, &scope3AimFOV, "Aim Scope 3", "Aim Fire Scope 3", &w.scope3SpriteRenderer},
        {&scope4, &scope4AimFOV, "Aim Scope 4", "Aim Fire Scope 4", &w.scope4SpriteRenderer}};
    sights_.push_back(scopes[n - 1]);
}

void GunScriptBase::addSingleSight(const float* aimFov) {
    // The enabled flag points at a constant, so this sight cannot be switched off. Only the
    // address of aimFov is kept, so the value must live as long as the gun.
    sights_.push_back({&kAlways, aimFov, "Aim", "Aim Fire", nullptr});
}

// ---- creation and first frame -----------------------------------------------------------------

void GunScriptBase::awake() {
    anim = getComponent<rs::Animator>();
    // The gun starts with a full magazine, whatever currentAmmo was in scene data.
    currentAmmo = ammo;
    if (rs::Light* l = muzzleflashLight.get()) l->setEnabled(false);
    const bool anyScope = scope1 || scope2 || scope3 || scope4;
    if (logsMixedSights_ && ironSights && anyScope)
        engine().log().info(
            "Only use one scope attachment, animations won't work properly if several scope attachments are "
            "being "
            "used");
    applyAttachments();
}

void GunScriptBase::applyAttachments() {
    auto& w = WeaponAttachmentRenderers;
    struct Scope {
        bool on;
        rs::Ref<rs::MeshRenderer>& body;
        rs::Ref<rs::Entity>& lens;
        rs::Ref<rs::SpriteRenderer>& reticle;
        const rs::SpriteRef& texture;
        float size;
    };
    // The members are references and pointers into the gun's records, so the loop changes the real
    // renderers, not copies.
    Scope scopes[] = {
        {scope1, w.scope1Renderer, w.scope1RenderMesh, w.scope1SpriteRenderer, scope1Texture,
         scope1TextureSize},
        {scope2, w.scope2Renderer, w.scope2RenderMesh, w.scope2SpriteRenderer, scope2Texture,
         scope2TextureSize},
        {scope3, w.scope3Renderer, w.scope3RenderMesh, w.scope3SpriteRenderer, scope3Texture,
         scope3TextureSize},
        {scope4, w.scope4Renderer, w.scope4RenderMesh, w.scope4SpriteRenderer, scope4Texture,
         scope4TextureSize},
    };
    for (Scope& s : scopes) {
        // The body decides whether a scope is handled at all: without one, its lens and reticle
        // are left as the scene has them. A scope that is switched off still gets its body and
        // lens hidden before the loop moves on.
        if (!s.body) continue;
        show(s.body, s.on);
        if (rs::Entity* lens = s.lens.get()) lens->setActive(s.on);
        if (!s.on) continue;
        if (rs::SpriteRenderer* reticle = s.reticle.get()) {
            reticle->sprite = s.texture;
            reticle->transform().setLocalScale(rs::Vec3(s.size));
        }
    }
    show(w.ironSightsRenderer, ironSights || alwaysShowIronSights);
    show(w.silencerRenderer, silencer);
}

void GunScriptBase::start() {
    // Kept because magazineState replaces the name on the HUD with "OUT OF AMMO" and needs the
    // original to restore it.
    storedWeaponName = weaponName;
    setText(currentWeaponText, weaponName);
    setText(totalAmmoText, std::to_string(ammo));
    // This is the rest position that lateUpdate eases back to, so it must be taken before the
    // first sway moves the gun.
    initialSwayPosition = transform().localPosition();
    if (rs::AudioSource* s = shootAudioSource.get()) s->clip = SoundClips.shootSound;
}

// ---- the frame --------------------------------------------------------------------------------

void GunScriptBase::update() {
    // The order counts. AnimationCheck refreshes isReloading before magazineState reads it, and
    // magazineState marks an empty magazine before fire runs. The ammo text is written before
    // fire, so a shot shows in the count one frame later.
    aim();
    if (randomMuzzleflash)
        randomMuzzleflashValue = RandomRange(engine().random(), minRandomValue, maxRandomValue);
    timeScaleKeys();
    setText(currentAmmoText, std::to_string(currentAmmo));
    AnimationCheck();
    meleeAndGrenadeKeys();
    magazineState();
    fire();
    if (engine().input().getKeyDown(rs::Key::T))
        if (rs::Animator* a = anim.get()) a->setTrigger("Inspect");
    holsterKey();
    reloadKey();
    walkAndRun();
}

void GunScriptBase::aim() {
    rs::Engine& e = engine();
    // The flags tested here are last frame's: this frame's animation check comes later.
    const AimButton* button = aimbtn.get();
    const bool aimHeld = e.input().getButton("Fire2") || (button && button->Pressed);
    const bool aiming = aimHeld && !isReloading && !isRunning && !isInspecting;
    // The share of the remaining distance covered this frame. With fovSpeed 15 and a frame of 0.02
    // seconds it is 0.3, so a view of 40 heading for 20 becomes 34. The clamp stops a long frame
    // from overshooting the target.
    const float factor = rs::math::clamp01(e.time().deltaTime() * fovSpeed);
    rs::Camera* cam = gunCamera.get();
    rs::Animator* a = anim.get();
    if (aiming) {
        for (const Sight& s : sights_)
            if (*s.enabled && cam) cam->fieldOfView = rs::math::lerp(cam->fieldOfView, *s.aimFov, factor);
        isAiming = true;
        for (const Sight& s : sights_)
            if (*s.enabled && a) a->setBool(s.aimParameter, true);
        // Aiming runs each frame while the button is held; this flag limits the sound to once per
        // aim and is reset when aiming ends.
        if (!soundHasPlayed) {
            if (rs::AudioSource* src = mainAudioSource.get()) src->playOneShot(SoundClips.aimSound);
            soundHasPlayed = true;
        }
    } else {
        if (cam) cam->fieldOfView = rs::math::lerp(cam->fieldOfView, defaultFov, factor);
        isAiming = false;
        for (const Sight& s : sights_)
            if (*s.enabled && a) a->setBool(s.aimParameter, false);
        soundHasPlayed = false;
    }
    for (const Sight& s : sights_)
        if (*s.enabled && s.reticle) show(*s.reticle, aiming);
    // Called each frame with the current state, not only when it changes, so an override must cope
    // with repeated calls.
    onAimChanged(aiming);
}

void GunScriptBase::timeScaleKeys() {
    // Test keys: a player pressing 5 would freeze the game, so they work only in a tester's run.
    if (!engine().config().debug) return;
    struct Step {
        rs::Key key;
        float scale;
        const char* label;
    };
    static const Step steps[] = {{rs::Key::Alpha1, 1.0f, "1.0"},
                                 {rs::Key::Alpha2, 0.5f, "0.5"},
                                 {rs::Key::Alpha3, 0.25f, "0.25"},
                                 {rs::Key::Alpha4, 0.1f, "0.1"},
                                 {rs::Key::Alpha5, 0.0f, "0.0"}};
    for (const Step& s : steps) {
        if (!engine().input().getKeyDown(s.key)) continue;
        engine().time().setTimeScale(s.scale);
        setText(timescaleText, s.label);
    }
}

void GunScriptBase::AnimationCheck() {
    rs::Animator* a = anim.get();
    // Without an Animator the flags keep their last values.
    if (!a) return;
    const rs::AnimatorStateInfo state = a->currentState(0);
    // Reloading is whatever the animator's first layer shows, not a timer. The names in
    // reloadStates_ must match the animator's states, or isReloading never becomes true.
    isReloading = std::any_of(reloadStates_.begin(), reloadStates_.end(),
                              [&](const char* name) { return state.isName(name); });
    isInspecting = state.isName("Inspect");
    if (tracksShooting_) isShooting = state.isName("Fire");
}

void GunScriptBase::meleeAndGrenadeKeys() {
    if (isInspecting) return;
    const rs::Input& in = engine().input();
    if (in.getKeyDown(rs::Key::Q)) restart("Knife Attack 1");
    if (in.getKeyDown(rs::Key::F)) restart("Knife Attack 2");
    if (in.getKeyDown(rs::Key::G)) {
        // The throw animation starts at once, while the routine holds the grenade back for
        // grenadeSpawnDelay.
        startRoutine(GrenadeSpawnDelay());
        restart("GrenadeThrow");
    }
}

void GunScriptBase::magazineState() {
    if (currentAmmo == 0) {
        setText(currentWeaponText, "OUT OF AMMO");
        outOfAmmo = true;
        // isReloading stays false until a reload animation is seen, so this line can start a
        // routine on each frame of the delay; AutoReload is written to cope with that.
        if (autoReload && !isReloading) startAutoReload();
    } else {
        setText(currentWeaponText, storedWeaponName);
        outOfAmmo = false;
    }
}

void GunScriptBase::holsterKey() {
    if (engine().input().getKeyDown(rs::Key::E)) {
        // hasBeenHolstered still holds the state before the key press, so this flips it, and the
        // new state picks the sound.
        holstered = !hasBeenHolstered;
        if (rs::AudioSource* src = mainAudioSource.get())
            src->playOneShot(holstered ? SoundClips.holsterSound : SoundClips.takeOutSound);
        hasBeenHolstered = holstered;
    }
    if (rs::Animator* a = anim.get()) a->setBool("Holster", holstered);
}

void GunScriptBase::reloadKey() {
    if (engine().input().getKeyDown(rs::Key::R) && !isReloading && !isInspecting) Reload();
}

void GunScriptBase::walkAndRun() {
    const rs::Input& in = engine().input();
    const bool moving =
        in.getKey(rs::Key::W) || in.getKey(rs::Key::A) || in.getKey(rs::Key::S) || in.getKey(rs::Key::D);
    rs::Animator* a = anim.get();
    // Here isRunning is still last frame's value, since it is updated only on the next line. The
    // walk animation therefore gives way one frame after a run begins.
    if (a) a->setBool("Walk", moving && !isRunning && !isShooting);
    isRunning = in.getKey(rs::Key::W) && in.getKey(rs::Key::LeftShift);
    if (a) a->setBool("Run", isRunning);
}

void GunScriptBase::lateUpdate() {
    if (!weaponSway) return;
    const rs::Input& in = engine().input();
    // The gun moves against the mouse, up to a limit. A mouse movement of 5 with swayAmount 0.02
    // gives -0.1, which a maxSwayAmount of 0.06 cuts to -0.06. The limit must not be negative,
    // since std::clamp needs its low bound at or below its high one.
    const float x = std::clamp(-(in.getAxis("Mouse X") * swayAmount), -maxSwayAmount, maxSwayAmount);
    const float y = std::clamp(-(in.getAxis("Mouse Y") * swayAmount), -maxSwayAmount, maxSwayAmount);
    const float factor = rs::math::clamp01(engine().time().deltaTime() * swaySmoothValue);
    rs::Transform& t = transform();
    const rs::Vec3 target = rs::Vec3(x, y, 0) + initialSwayPosition;
    t.setLocalPosition(t.localPosition() + (target - t.localPosition()) * factor);
}

// ---- reloading --------------------------------------------------------------------------------

void GunScriptBase::Reload() {
    // The effects must be chosen before refill, which clears outOfAmmo. The rounds are back as
    // soon as the animation starts, not when it ends.
    if (outOfAmmo)
        emptyReloadEffects();
    else
        partialReloadEffects();
    refill();
}

void GunScriptBase::refill() {
    outOfAmmo = false;
    currentAmmo = ammo;
}

void GunScriptBase::useShellReload() {
    shellReload_ = true;
    // These strings are compared with the animator's state names exactly as written, so a change
    // in spelling here needs the same change there.
    reloadStates_ = {"Reload Open", "Inser Shell", "Reload Close"};
    tracksShooting_ = true;
}

void GunScriptBase::emptyReloadEffects() {
    // A shell reload looks the same from empty or part-full and skips the magazine sound and the
    // bullet renderer.
    if (shellReload_) return restart("Reload Open");
    restart("Reload Out Of Ammo");
    if (rs::AudioSource* src = mainAudioSource.get()) src->playOneShot(SoundClips.reloadSoundOutOfAmmo);
    if (rs::MeshRenderer* r = bulletInMagRenderer.get()) {
        // The bullet vanishes with the empty magazine and returns after showBulletInMagDelay, when
        // the new one should be in view.
        r->setEnabled(false);
        startRoutine(ShowBulletInMag());
    }
}

void GunScriptBase::partialReloadEffects() {
    if (shellReload_) return restart("Reload Open");
    restart("Reload Ammo Left");
    if (rs::AudioSource* src = mainAudioSource.get()) src->playOneShot(SoundClips.reloadSoundAmmoLeft);
    show(bulletInMagRenderer, true);
}

void GunScriptBase::startAutoReload() {
    // The hook runs before the delay begins, so a derived gun can react at the moment of emptying.
    onAutoReloadStarting();
    startRoutine(AutoReload());
}

rs::Routine GunScriptBase::AutoReload() {
    co_await rs::Seconds(autoReloadDelay);
    // Every routine started while the magazine was empty refills it; only those that find it
    // still empty replay the reload.
    if (outOfAmmo) emptyReloadEffects();
    refill();
}

rs::Routine GunScriptBase::ShowBulletInMag() {
    co_await rs::Seconds(showBulletInMagDelay);
    show(bulletInMagRenderer, true);
}

// ---- firing -----------------------------------------------------------------------------------

void GunScriptBase::restart(std::string_view state) {
    if (rs::Animator* a = anim.get()) a->play(state, 0, 0);
}

bool GunScriptBase::primaryHeld() const {
    const ShootButton* button = shootbtn.get();
    return engine().input().getMouseButton(0) || (button && button->Pressed);
}

// Turns the on-screen button's held state into a single press: the first frame it is down gives
// true, the following ones false until it is released. Call it at most once a frame, as a second
// call would already see the button as held.
bool GunScriptBase::primaryPressed() {
    const ShootButton* button = shootbtn.get();
    const bool held = button && button->Pressed;
    const bool pressed = engine().input().getMouseButtonDown(0) || (held && !buttonWasHeld_);
    buttonWasHeld_ = held;
    return pressed;
}

bool GunScriptBase::intervalPassed() const {
    // 1 / 0 is infinite, so a rate of 0 never fires.
    return static_cast<float>(engine().time().time()) - lastFired > 1.0f / fireRate;
}

// Does not check the magazine, so the caller must have made sure that a round is left. The time
// stored here is what intervalPassed measures from.
void GunScriptBase::takeShot() {
    lastFired = static_cast<float>(engine().time().time());
    --currentAmmo;
}

const rs::AudioClipRef& GunScriptBase::shotClip(bool silencerNeedsRenderer) const {
    // With silencerNeedsRenderer set, a silencer that has no renderer assigned does not count, and
    // the normal shot sound is used.
    const bool silenced = silencer && (!silencerNeedsRenderer || WeaponAttachmentRenderers.silencerRenderer);
    return silenced ? SoundClips.silencerShootSound : SoundClips.shootSound;
}

void GunScriptBase::playShot(const rs::AudioClipRef& clip) {
    if (rs::AudioSource* src = shootAudioSource.get()) {
        src->clip = clip;
        src->play();
    }
    // Gunfire alerts the soldiers within earshot (the owner turns it into a noise they hear).
    entity().sendMessageUpwards(msg::MakeNoise, shootingNoise);
}

// With several sights enabled this restarts one state per sight, in the order they were added;
// awake can log a notice about mixing them.
void GunScriptBase::restartAimFireStates() {
    for (const Sight& s : sights_)
        if (*s.enabled) restart(s.aimFireState);
}

void GunScriptBase::emitMuzzle(int count) {
    if (rs::ParticleSystem* p = muzzleParticles.get()) p->emit(count);
}

void GunScriptBase::emitSparks(int min, int max) {
    if (rs::ParticleSystem* p = sparkParticles.get()) p->emit(RandomRange(engine().random(), min, max));
}

void GunScriptBase::fullFlash(bool silenced) {
    if (!enableMuzzleflash || silenced) return;
    emitMuzzle();
    startRoutine(MuzzleFlashLight());
}

// From the hip without randomMuzzleflash each shot gets the full flash. With it, hip and aimed
// shots alike flash only when the drawn value is 1, and sparks depend on the same draw.
void GunScriptBase::rifleStatesAndFlash(bool silenced) {
    bool flash = true;
    if (!isAiming) {
        restart("Fire");
    } else {
        restartAimFireStates();
        if (!randomMuzzleflash) {
            // An aimed shot puffs the muzzle without lighting it.
            if (!silenced) emitMuzzle();
            return;
        }
    }
    if (randomMuzzleflash) {
        flash = randomMuzzleflashValue == 1;
        if (flash && enableSparks) emitSparks(minSparkEmission, maxSparkEmission);
    }
    if (flash) fullFlash(silenced);
}

// Unlike the rifle version, a hip shot here puffs and sparks without lighting the muzzle. The
// light comes only from an aimed shot with randomMuzzleflash on and a drawn value of 1.
void GunScriptBase::tapStatesAndFlash(bool silenced, bool everySightState) {
    if (isAiming) {
        if (everySightState)
            restartAimFireStates();
        else
            restart("Aim Fire");
        if (!randomMuzzleflash) {
            if (!silenced) emitMuzzle();
        } else if (randomMuzzleflashValue == 1) {
            if (enableSparks) emitSparks(1, 6);
            fullFlash(silenced);
        }
    } else {
        restart("Fire");
        if (!silenced) emitMuzzle();
        if (enableSparks) emitSparks(1, 6);
    }
}

void GunScriptBase::rifleShot() {
    takeShot();
    playShot(shotClip(true));
    rifleStatesAndFlash(silencer);
    spawnBullet(Spawnpoints.firstBulletSpawnPoint());
    spawnCasing();
}

rs::Entity* GunScriptBase::spawnAt(const rs::Ref<rs::Entity>& prefab, rs::Entity* at) {
    rs::Entity* proto = prefab.get();
    // A missing template or spawn point gives null instead of an error, so callers have to test
    // the result before using it.
    if (!proto || !at) return nullptr;
    return &engine().instantiate(*proto, at->transform().position(), at->transform().rotation());
}

// Places a shot and stops it from colliding with whoever carries the gun, since it appears inside
// or close to their colliders. Without a physics world or a rig the shot is returned as it is.
rs::Entity* GunScriptBase::spawnShot(const rs::Ref<rs::Entity>& prefab, rs::Entity* at) {
    rs::Entity* shot = spawnAt(prefab, at);
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    if (!shot || !world) return shot;
    // The rig is the nearest body above the gun: a rigid body or a character controller.
    rs::Entity* rig = nullptr;
    // The search starts at the gun itself and stops at the first match, so a body on a vehicle
    // further up does not count.
    for (rs::Transform* t = &transform(); t && !rig; t = t->parent())
        if (t->entity().getComponent<rs::Rigidbody>() || t->entity().getComponent<rs::CharacterController>())
            rig = &t->entity();
    if (!rig) return shot;
    const std::vector<rs::Collider*> own = shot->getComponentsInChildren<rs::Collider>();
    for (rs::Collider* mine : rig->getComponentsInChildren<rs::Collider>())
        for (rs::Collider* c : own) world->ignoreCollision(*c, *mine);
    return shot;
}

void GunScriptBase::spawnBullet(rs::Entity* at) {
    rs::Entity* bullet = spawnShot(Prefabs.bulletPrefab, at);
    if (!bullet) return;
    if (rs::Rigidbody* body = bullet->getComponent<rs::Rigidbody>()) {
        body->setVelocity(bullet->transform().forward() * bulletForce);
    } else {
        // Prefabs.bulletPrefab can be dereferenced here, because a bullet exists only if its
        // template was found.
        noBodyError_.error(engine().log(),
                           "{}: bullet template \"{}\" has no Rigidbody, so its bullets do not fly",
                           entity().path(), Prefabs.bulletPrefab->name());
    }
}

void GunScriptBase::spawnCasing() {
    spawnAt(Prefabs.casingPrefab, Spawnpoints.casingSpawnPoint.get());
}

rs::Routine GunScriptBase::GrenadeSpawnDelay() {
    co_await rs::Seconds(grenadeSpawnDelay);
    spawnShot(Prefabs.grenadePrefab, Spawnpoints.grenadeSpawnPoint.get());
}

rs::Routine GunScriptBase::MuzzleFlashLight() {
    if (rs::Light* l = muzzleflashLight.get()) l->setEnabled(true);
    co_await rs::Seconds(lightDuration);
    // The light is looked up again after the wait rather than kept as a pointer, since it may have
    // gone in the meantime.
    if (rs::Light* l = muzzleflashLight.get()) l->setEnabled(false);
}

// For guns that throw the casing out some time after the shot; rifleShot calls spawnCasing
// directly and does not wait.
rs::Routine GunScriptBase::CasingDelay() {
    co_await rs::Seconds(Spawnpoints.casingDelayTimer);
    spawnCasing();
}

}  // namespace game
