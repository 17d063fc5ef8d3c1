// Particle effects, simulated on the CPU by the same code for every backend so that counts and
// positions are identical headless and in the window. Each system has its own random stream:
// cosmetic particles must never shift the game's random sequence.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace rs {

// Emits, ages and retires particles, which the render system turns into quads. play, stop and
// pause set the flags playing_, stopped_ and paused_, and play may add the first burst; simulate,
// called once per frame by RenderSystem::onRender, moves the particles and emits new ones as the
// flags allow. Emission can end while particles live on, and the system goes idle when the last of
// them is gone. awake must come first, since it seeds the random stream that spawning draws from.
ParticleSystem::ParticleSystem() {
    kind_ = RenderKind::Particles;
}

// Returns a value in [0, 1). The top 24 bits fit a float exactly, so the largest result is 1 -
// 2^-24 and rounding cannot lift it to 1.
float ParticleSystem::random01() {
    // splitmix64
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

namespace {
// Depth first, the entity itself first, inactive children included. Walked in place rather than
// collected into a list: a weapon plays its muzzle flash with its children on every shot, and
// that must not allocate.
template <class F>
void forEachSystemIn(Entity& e, F& f) {
    for (const auto& c : e.components())
        if (!c->destroyed())
            if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) f(*p);
    for (Transform* t : e.transform().children()) forEachSystemIn(t->entity(), f);
}
}  // namespace

template <class F>
void ParticleSystem::forTree(bool withChildren, F&& f) {
    // With children, the walk starts at the entity, so other particle systems on the same entity
    // are included too.
    if (!withChildren) return f(*this);
    forEachSystemIn(entity(), f);
}

void ParticleSystem::awake() {
    Renderer::awake();
    // Seeded before play, which may spawn a burst at once. The generation gives a reused slot a
    // different stream.
    rng_ = (static_cast<uint64_t>(entity().slot()) << 32) ^ entity().generation() ^ 0x5EEDull;
    if (playOnAwake) play(false);
}

void ParticleSystem::play(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) {
        // A paused system resumes where it was, without a new burst. The return ends only this
        // system's turn, not the walk.
        if (p.paused_) {
            p.paused_ = false;
            return;
        }
        // playing_ together with stopped_ means old particles are dying out: play then restarts
        // emission and leaves them alive.
        if (p.playing_ && !p.stopped_) return;
        p.playing_ = true;
        p.stopped_ = false;
        p.time_ = 0;
        p.emitDebt_ = 0;
        // A delayed burst is left to simulate, which fires it when time_ crosses startDelay.
        if (p.burstCount > 0 && p.startDelay <= 0) p.spawn(p.burstCount);
    });
}

void ParticleSystem::stop(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) {
        p.stopped_ = true;
        // Lifting the pause lets simulate age the remaining particles to their end.
        p.paused_ = false;
        if (p.particles_.empty()) p.playing_ = false;
    });
}

void ParticleSystem::pause(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) {
        if (p.playing_) p.paused_ = true;
    });
}

void ParticleSystem::clear(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) {
        p.particles_.clear();
        if (p.stopped_) p.playing_ = false;
    });
}

void ParticleSystem::emit(int count) {
    spawn(std::max(0, count));
}

// Takes a world-space position and rotation and converts them when worldSpace is off. A negative
// size, or a lifetime of zero or less, takes the start value. Once maxParticles is reached the
// call does nothing.
void ParticleSystem::emit(const Vec3& position, const Quat& rotation, float size, float lifetime) {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    p.position = worldSpace ? position : transform().inverseTransformPoint(position);
    p.rotation = worldSpace ? rotation : glm::inverse(transform().rotation()) * rotation;
    p.velocity = Vec3(0);
    p.size = size >= 0 ? size : startSize;
    p.lifetime = lifetime > 0 ? lifetime : std::max(1e-3f, startLifetime);
    p.oriented = true;
    particles_.push_back(p);
}

// Each particle takes five random draws whatever the settings, so changing the angle or radius
// does not shift the stream for later particles.
void ParticleSystem::spawn(int count) {
    const Transform& t = transform();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A direction inside the cone about +z, from a point on the emitting disc.
        float cosMax = std::cos(glm::radians(std::clamp(shapeAngle, 0.0f, 180.0f)));
        // A uniform cz spreads directions evenly over the cone's cap: 60 degrees gives cosMax =
        // 0.5 and cz between 0.5 and 1.
        float cz = 1 - random01() * (1 - cosMax);
        float phi = random01() * 6.2831853f;
        float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
        Vec3 dir(sz * std::cos(phi), sz * std::sin(phi), cz);
        // The square root spreads points evenly by area; without it they would crowd the centre.
        float rr = shapeRadius * std::sqrt(random01());
        float rphi = random01() * 6.2831853f;
        Vec3 local(rr * std::cos(rphi), rr * std::sin(rphi), 0);
        Particle p;
        p.position = worldSpace ? t.transformPoint(local) : local;
        p.velocity = (worldSpace ? t.transformDirection(dir) : dir) * startSpeed;
        p.rotation = math::kIdentity;
        p.size = startSize;
        // The floor keeps the lifetime above zero, as colorOf and sizeOf divide by it.
        p.lifetime =
            std::max(1e-3f, startLifetime * (1 - std::clamp(randomizeLifetime, 0.0f, 1.0f) * random01()));
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (paused_ || dt <= 0) return;
    Vec3 g(0, -9.81f * gravityModifier, 0);
    if (!worldSpace && gravityModifier != 0) g = transform().inverseTransformDirection(g);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before new ones are spawned, which frees room under maxParticles.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (playing_ && !stopped_) {
        float before = time_;
        time_ += dt;
        if (burstCount > 0 && startDelay > 0 && before < startDelay && time_ >= startDelay) spawn(burstCount);
        if (time_ >= startDelay) {
            // Fractions carry over: at 10 per second and 0.016 s frames the debt reaches 1.12 in
            // the seventh frame, one particle is spawned and 0.12 stays. In the frame that crosses
            // the delay, min counts only the time after it.
            emitDebt_ += rateOverTime * std::min(dt, time_ - startDelay);
            int n = static_cast<int>(emitDebt_);
            emitDebt_ -= static_cast<float>(n);
            spawn(n);
        }
        if (time_ >= startDelay + duration) {
            if (looping) {
                // Wraps to the end of the delay, so the delay is not repeated: with a delay of 1
                // and a duration of 5, 6.1 becomes 1.1. The floor keeps fmod from a zero divisor.
                time_ = startDelay + std::fmod(time_ - startDelay, std::max(duration, 1e-3f));
                if (burstCount > 0) spawn(burstCount);
            } else {
                stopped_ = true;
            }
        }
    }
    if (stopped_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::colorOf(const Particle& p) const {
    float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return {startColor.r + (endColor.r - startColor.r) * k, startColor.g + (endColor.g - startColor.g) * k,
            startColor.b + (endColor.b - startColor.b) * k, startColor.a + (endColor.a - startColor.a) * k};
}

float ParticleSystem::sizeOf(const Particle& p) const {
    float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // A size of 2 with an endSizeFactor of 0.5 is 1.5 at half the lifetime.
    return p.size * (1 + (endSizeFactor - 1) * k);
}

RS_COMPONENT(ParticleSystem, "ParticleSystem") {
    t.base<Renderer>();
    t.field("duration", &ParticleSystem::duration);
    t.field("looping", &ParticleSystem::looping);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("startDelay", &ParticleSystem::startDelay);
    t.field("startLifetime", &ParticleSystem::startLifetime);
    t.field("startSpeed", &ParticleSystem::startSpeed);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("endSizeFactor", &ParticleSystem::endSizeFactor);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("endColor", &ParticleSystem::endColor);
    t.field("rateOverTime", &ParticleSystem::rateOverTime);
    t.field("burstCount", &ParticleSystem::burstCount);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("gravityModifier", &ParticleSystem::gravityModifier);
    t.field("shapeAngle", &ParticleSystem::shapeAngle);
    t.field("shapeRadius", &ParticleSystem::shapeRadius);
    t.field("worldSpace", &ParticleSystem::worldSpace);
    t.field("randomizeLifetime", &ParticleSystem::randomizeLifetime);
}

}  // namespace rs
