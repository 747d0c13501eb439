/*
 * Drives the look of a cauldron's liquid with one particle system made of five techniques:
 * surface, bubbles, waves, ripples and smoke. The constructor registers the custom factories that
 * Init relies on, and Init builds the techniques and keeps plain pointers to the emitters,
 * vortices and speed attributes that change later. The pouring, boiling and stirring calls mostly
 * set targets, timers or switches; Update turns these into smoothed values, writes them to the kit
 * and then advances the system. DeInit must run before destruction, and it clears those pointers
 * because they refer to parts of the destroyed system.
 */
#include "minigames/cl_Mixture.h"

#include <cmath>
#include <Ogre.h>
#include "common/Logger.h"
#include "common/cl_Config.h"
#include "graphics/particlekit/ParticleKit.h"
#include "minigames/cl_MixtureParticles.h"

using namespace ParticleKit;

namespace {

// Straight line between two control points: Curve(0, 0, 5, 2) gives 1 at x = 2.5.
DynamicAttributeCurved* Curve(float x0, float y0, float x1, float y1)
{
    auto* curve = new DynamicAttributeCurved(DynamicAttributeCurved::IT_LINEAR);
    curve->addControlPoint(x0, y0);
    curve->addControlPoint(x1, y1);
    return curve;
}

// Adds the affector only if it really is a T. On a mismatch or a null input the result is null and
// the technique stays unchanged, as the unique_ptr destroys what it held. The returned pointer
// remains usable after the move because only ownership changes hands.
template <class T>
T* Add(ParticleTechnique* technique, std::unique_ptr<TechniqueAffector> affector)
{
    T* typed = dynamic_cast<T*>(affector.get());
    if (!typed)
        return nullptr;
    technique->addAffector(std::move(affector));
    return typed;
}

// Same contract as the affector overload; the type of the second argument selects between them.
template <class T>
T* Add(ParticleTechnique* technique, std::unique_ptr<TechniqueEmitter> emitter)
{
    T* typed = dynamic_cast<T*>(emitter.get());
    if (!typed)
        return nullptr;
    technique->addEmitter(std::move(emitter));
    return typed;
}

// Quotas of the techniques the game adds: waves and ripples grow to many times their size, so
// a few of them are plenty and keep software renderers fast.
const size_t kBubbleQuota = 40;
// With up to 5 waves a second living 2 seconds, about 10 could be alive at once; the quota holds
// them to 4.
const size_t kWaveQuota = 4;
const size_t kRippleQuota = 12;
// Smoke is emitted at 100 a second and lives 5 seconds, which would mean about 500 particles, so
// this quota rather than the rate decides how dense it looks.
const size_t kSmokeQuota = 30;

// The size is used for both width and depth. Techniques are appended, so the order of the calls in
// Init decides their index after the template's own.
ParticleTechnique* NewTechnique(TechniqueSystem* system, const std::string& material, float height, float size,
                                size_t quota)
{
    ParticleSystemManager& kit = ParticleSystemManager::getSingleton();
    auto technique = kit.createTechnique();
    technique->setVisualParticleQuota(quota);
    technique->setRenderer(kit.createRenderer("Billboard"));
    technique->setMaterialName(material);
    technique->setEnabled(true);
    technique->setDefaultHeight(height);
    technique->setDefaultWidth(size);
    technique->setDefaultDepth(size);
    return system->addTechnique(std::move(technique));
}

// Multiplying instead of replacing keeps the tint that Update gives the emitters, while the
// entries fade it in and out through alpha.
void AddColours(ParticleTechnique* technique, std::initializer_list<std::pair<float, Ogre::ColourValue>> colours)
{
    if (auto* colour = Add<ColourAffector>(technique, ParticleSystemManager::getSingleton().createAffector("Colour"))) {
        colour->setEnabled(true);
        colour->setColourOperation(ColourAffector::CAO_MULTIPLY);
        for (const auto& entry : colours)
            colour->addColour(entry.first, entry.second);
    }
}

// Both axes start at x = 0 and end at x1. The surface uses 0 to 2 in width and 0 to 1.6 in height
// over x = 0 to 5, so its particles grow from nothing and stay slightly flat.
void AddScale(ParticleTechnique* technique, float x1, float sx0, float sx1, float sy0, float sy1)
{
    if (auto* scale = Add<ScaleAffector>(technique, ParticleSystemManager::getSingleton().createAffector("Scale"))) {
        scale->setEnabled(true);
        scale->setDynScaleX(Curve(0.0f, sx0, x1, sx1));
        scale->setDynScaleY(Curve(0.0f, sy0, x1, sy1));
    }
}

void AddTextureRotator(ParticleTechnique* technique)
{
    if (auto* rotator = Add<TextureRotatorAffector>(technique,
                                                    ParticleSystemManager::getSingleton().createAffector("TextureRotator")))
        rotator->setRotationSpeed(new DynamicAttributeFixed(1.0f));
}

// Hands back the speed attribute through the reference, so AddVortexSpeed can change the value in
// place later. If the affector cannot be made, the result is null and speed is left as it was.
cl_LiquidAffector* AddLiquid(ParticleTechnique* technique, DynamicAttributeFixed*& speed)
{
    auto* liquid = Add<cl_LiquidAffector>(technique, ParticleSystemManager::getSingleton().createAffector("Liquid"));
    if (!liquid)
        return nullptr;
    liquid->setEnabled(true);
    liquid->setRotationVector(Ogre::Vector3(0, 1, 0));
    liquid->setName("vortex");
    speed = new DynamicAttributeFixed(0.0f);
    liquid->setRotationSpeed(speed);
    return liquid;
}

// Needs the "FilledCircle" factory from the constructor; gives null if the kit returns another
// type.
CircleEmitter* NewFilledCircle(ParticleTechnique* technique)
{
    return Add<CircleEmitter>(technique, ParticleSystemManager::getSingleton().createEmitter("FilledCircle"));
}

// White with zero alpha rather than black, so a fade changes only the opacity and does not darken
// the tint.
const Ogre::ColourValue kClear(1, 1, 1, 0);
const Ogre::ColourValue kWhite(1, 1, 1, 1);

} // namespace

cl_Mixture::cl_Mixture()
{
    // The kit keeps the latest factory per type name; one pair serves every start.
    static cl_FilledCircleEmitterFactory emitters;
    // Static because the kit is given the factories' addresses, which have to stay valid after
    // this mixture is gone.
    static cl_LiquidAffectorFactory affectors;
    ParticleSystemManager& kit = ParticleSystemManager::getSingleton();
    // The checks keep a second mixture from registering the same types again.
    if (!kit.hasTechniqueEmitterFactory(emitters.getEmitterType()))
        kit.addEmitterFactory(&emitters);
    if (!kit.hasAffectorFactory(affectors.getAffectorType()))
        kit.addAffectorFactory(&affectors);
}

// Destroying the system takes a scene manager, which a destructor is not given, so this can only
// report that DeInit was left out.
cl_Mixture::~cl_Mixture()
{
    if (m_System)
        LOG_ERROR("The mixture ends without DeInit; its particle system stays with the kit");
}

// Returns false, with m_System null and no emitter touched, when the template is missing. A null
// node is allowed: the system is then started without being attached. The template has to bring at
// least one technique, the surface.
bool cl_Mixture::Init(Ogre::SceneManager* sceneManager, Ogre::SceneNode* node)
{
    ParticleSystemManager& kit = ParticleSystemManager::getSingleton();
    m_System = kit.createTechniqueSystem(kSystemName, kTemplate, sceneManager);
    if (!m_System) {
        LOG_ERROR("The cauldron's liquid has no particle system: template '%s' is missing", kTemplate);
        return false;
    }
    if (node)
        m_System->attachToNode(node);
    m_System->start();

    // 0: the surface, from the template.
    ParticleTechnique* surface = m_System->getTechnique(0);
    surface->setMaterialName("mixture/partikel");
    surface->setDefaultHeight(24);
    surface->setDefaultWidth(30);
    surface->setDefaultDepth(30);
    m_BaseVortex = AddLiquid(surface, m_BaseSpeed);
    // The template's own emitter is switched off because the filled circle below takes over the
    // surface.
    if (TechniqueEmitter* point = surface->getEmitter("point"))
        point->setEnabled(false);
    else
        LOG_WARNING("Particle template '%s' has no emitter 'point'", kTemplate);
    // Emits 10 particles a second that live 5 seconds, so about 50 cover the surface once it has
    // settled.
    if ((m_ParticleEmitter = NewFilledCircle(surface))) {
        m_ParticleEmitter->setRadius(32);
        m_ParticleEmitter->setEnabled(true);
        m_ParticleEmitter->setDynTotalTimeToLive(new DynamicAttributeFixed(5));
        m_ParticleEmitter->setDynEmissionRate(new DynamicAttributeFixed(10));
        m_ParticleEmitter->setDynParticleAllDimensions(new DynamicAttributeRandom(2, 3));
    }
    AddTextureRotator(surface);
    AddScale(surface, 5, 0, 2, 0, 1.6f);

    // 1: bubbles.
    ParticleTechnique* bubbles = NewTechnique(m_System, "mixture/bubble", 4, 5, kBubbleQuota);
    if ((m_BubbleEmitter = NewFilledCircle(bubbles))) {
        m_BubbleEmitter->setRadius(32);
        m_BubbleEmitter->setEnabled(true);
        m_BubbleEmitter->setParticleColour(kWhite);
        m_BubbleEmitter->setDynTotalTimeToLive(new DynamicAttributeFixed(1));
        // Zero means no bubbles until SetBoilingStrength raises the rate. It has to be a
        // DynamicAttributeFixed, as that method casts to this type.
        m_BubbleEmitter->setDynEmissionRate(new DynamicAttributeFixed(0));
    }
    m_BubbleVortex = AddLiquid(bubbles, m_BubbleSpeed);
    AddScale(bubbles, 1, 0, 10, 0, 8);
    AddColours(bubbles, {{0.0f, kClear}, {0.2f, kWhite}, {0.9f, kWhite}, {1.0f, kClear}});

    // 2: circle waves where something is poured in.
    ParticleTechnique* waves = NewTechnique(m_System, "mixture/circle", 4, 5, kWaveQuota);
    m_WaveEmitter = Add<TechniqueEmitter>(waves, kit.createEmitter("Point"));
    if (m_WaveEmitter) {
        // Stays off until PourColor enables it for the length of a pour; the smoke emitter below
        // works the same way.
        m_WaveEmitter->setEnabled(false);
        m_WaveEmitter->setParticleColour(kWhite);
        m_WaveEmitter->setDynTotalTimeToLive(new DynamicAttributeFixed(2));
        m_WaveEmitter->setDynEmissionRate(new DynamicAttributeRandom(0.1f, 5));
    }
    AddScale(waves, 1, 1, 50, 1, 40);
    AddColours(waves, {{0.0f, kWhite}, {0.9f, kWhite}, {1.0f, kClear}});

    // 3: ripples under the stirrer.
    ParticleTechnique* ripples = NewTechnique(m_System, "mixture/ripple", 4, 5, kRippleQuota);
    if ((m_StirrerEmitter = NewFilledCircle(ripples))) {
        m_StirrerEmitter->setEnabled(false);
        m_StirrerEmitter->setParticleColour(kWhite);
        m_StirrerEmitter->setDynTotalTimeToLive(new DynamicAttributeFixed(1));
        // Update casts this to DynamicAttributeRandom and overwrites the range while the stirrer
        // is inside, so another attribute type would leave the rate fixed.
        m_StirrerEmitter->setDynEmissionRate(new DynamicAttributeRandom(30, 50));
    }
    AddScale(ripples, 1, 1, 25, 1, 20);
    AddTextureRotator(ripples);
    AddColours(ripples, {{0.0f, kWhite}, {0.9f, kWhite}, {1.0f, kClear}});

    // 4: smoke where something is poured in.
    ParticleTechnique* smoke = NewTechnique(m_System, "mixture/smoke", 20, 20, kSmokeQuota);
    if ((m_SmokeEmitter = NewFilledCircle(smoke))) {
        m_SmokeEmitter->setEnabled(false);
        m_SmokeEmitter->setRadius(5);
        m_SmokeEmitter->setParticleColour(kWhite);
        m_SmokeEmitter->setDynTotalTimeToLive(new DynamicAttributeFixed(5));
        m_SmokeEmitter->setDynEmissionRate(new DynamicAttributeFixed(100));
        m_SmokeEmitter->setDynAngle(new DynamicAttributeFixed(180));
        m_SmokeEmitter->setDynVelocity(new DynamicAttributeRandom(20, 40));
        m_SmokeEmitter->setParticleDirection(Ogre::Vector3(0, 1, 0));
        m_SmokeEmitter->setDynParticleAllDimensions(new DynamicAttributeRandom(20, 80));
    }
    if (auto* force = Add<LinearForceAffector>(smoke, kit.createAffector("LinearForce"))) {
        force->setEnabled(true);
        // Points straight down with a strength of 5, against the smoke's upward direction.
        force->setForceVector(5.0f * Ogre::Vector3(0, -1, 0));
    }
    AddColours(smoke, {{0.0f, kClear}, {0.2f, Ogre::ColourValue(1, 1, 1, 0.5f)}, {0.9f, Ogre::ColourValue(1, 1, 1, 0.5f)},
                       {1.0f, kClear}});

    // Starts the liquid at rest, in step with the speed attributes that AddLiquid created at 0.
    // Values left from an earlier run would otherwise turn it at once.
    m_CurrentAngle = 0.0f;
    m_CumulativeAngle = 0.0f;
    m_SmoothedRadius = 0.0f;
    m_MainRadius = 0.0f;
    m_VortexSpeed = 0.0f;
    m_StirrerMovement = Ogre::Vector3::ZERO;
    m_StirStrength = 0.0f;
    return true;
}

// Can be called repeatedly: without a system only the pointers are cleared again. The null checks
// in the other methods then turn their access to emitters and vortices into no-ops.
void cl_Mixture::DeInit(Ogre::SceneManager* sceneManager)
{
    if (m_System)
        ParticleSystemManager::getSingleton().destroyTechniqueSystem(m_System, sceneManager);
    m_System = nullptr;
    m_ParticleEmitter = m_BubbleEmitter = m_SmokeEmitter = m_StirrerEmitter = nullptr;
    m_WaveEmitter = nullptr;
    m_BaseSpeed = m_BubbleSpeed = nullptr;
    m_BaseVortex = m_BubbleVortex = nullptr;
}

// Read anew on each call, so a changed setting counts from the next pour or stirrer entry. Without
// a configuration the full effects are shown.
bool cl_Mixture::LowQuality()
{
    cl_Config* config = cl_Config::GetSingleton();
    return config && config->GetValue("quality") == "low";
}

// Adds to the current speed and writes the same total to both vortices, so surface and bubbles
// turn together. A negative delta slows them, which is how Update applies friction.
void cl_Mixture::AddVortexSpeed(float delta)
{
    m_VortexSpeed += delta;
    if (m_BaseSpeed)
        m_BaseSpeed->setValue(m_VortexSpeed);
    if (m_BubbleSpeed)
        m_BubbleSpeed->setValue(m_VortexSpeed);
}

// The number is a rate in bubbles per second. As each lives 1 second and the quota is 40, values
// above 40 add hardly anything visible.
void cl_Mixture::SetBoilingStrength(int bubbles)
{
    if (!m_BubbleEmitter)
        return;
    if (auto* rate = dynamic_cast<DynamicAttributeFixed*>(m_BubbleEmitter->getDynEmissionRate()))
        rate->setValue(float(bubbles));
}

void cl_Mixture::PourColor(const Ogre::ColourValue&, float duration, const Ogre::Vector3& position)
{
    if (!LowQuality() && m_System) {
        // The emitters are placed relative to the system, so its derived position is subtracted
        // from the given one.
        const Ogre::Vector3 local = position - m_System->getDerivedPosition();
        // The cast gives both list elements one type, which the braced list needs because the
        // smoke emitter has a derived type.
        for (TechniqueEmitter* emitter : {static_cast<TechniqueEmitter*>(m_SmokeEmitter), m_WaveEmitter}) {
            if (!emitter)
                continue;
            emitter->setEnabled(true);
            emitter->position(local);
        }
    }
    // Replaces the time left instead of adding to it: a pour of 2 seconds that begins with 1.5
    // left ends after 2. Update counts it down and switches both emitters off.
    m_PourTimer = duration;
}

void cl_Mixture::StirrerEntered()
{
    // Set in low quality too, so Update keeps tracking the strength even though no ripples are
    // shown.
    m_StirrerInside = true;
    if (!LowQuality() && m_StirrerEmitter)
        m_StirrerEmitter->setEnabled(true);
}

void cl_Mixture::StirrerLeaved()
{
    if (m_StirrerEmitter)
        m_StirrerEmitter->setEnabled(false);
    m_StirrerInside = false;
}

// Stores the step from the previous position for Update, which takes its length as stirring
// effort. The old position must be read before the new one is set. Both are relative to the
// system, so (0, 0, 0) to (3, 0, 4) is a step of length 5.
void cl_Mixture::SetStirrerPosition(const Ogre::Vector3& position)
{
    if (!m_StirrerEmitter || !m_System)
        return;
    m_PreviousStirrerPosition = m_StirrerEmitter->position();
    m_StirrerEmitter->position(position - m_System->getDerivedPosition());
    m_StirrerMovement = m_StirrerEmitter->position() - m_PreviousStirrerPosition;
}

void cl_Mixture::Update(float dt)
{
    // The weights k and j sum to 1, so colour and radius glide towards their targets: with dt =
    // 0.1 they cover 20 percent of the remaining distance. At dt = 0.5 the target is reached in
    // one step; dt must not exceed that, or k turns negative and the values overshoot.
    const float k = 1.0f - 2.0f * dt;
    const float j = 2.0f * dt;
    m_CurrentColour = m_TargetColour * j + m_CurrentColour * k;
    for (TechniqueEmitter* emitter : {m_ParticleEmitter, m_BubbleEmitter, m_SmokeEmitter})
        if (emitter)
            emitter->setParticleColour(m_CurrentColour);

    // Friction in proportion to speed: at speed 10 and dt = 0.1 the change is -0.7, leaving 9.3.
    AddVortexSpeed(m_VortexSpeed * -0.7f * dt);

    m_SmoothedRadius = k * m_SmoothedRadius + j * m_MainRadius;
    if (m_BaseVortex)
        m_BaseVortex->setRelativeMainRadius(m_SmoothedRadius);
    if (m_BubbleVortex)
        m_BubbleVortex->setRelativeMainRadius(m_SmoothedRadius);

    // Uses the speed after friction and the smoothed radius. With dt = 0.1, speed 10 and radius
    // 0.5 the liquid turns by 0.5 radians.
    const float turn = dt * m_VortexSpeed * m_SmoothedRadius;
    m_CurrentAngle += turn;
    m_CumulativeAngle += Ogre::Radian(turn);

    // Entered only while time is left, so the emitters are switched off once per pour, in the step
    // where the timer reaches zero or passes it.
    if (m_PourTimer > 0.0f) {
        m_PourTimer -= dt;
        if (m_PourTimer <= 0.0f) {
            if (m_SmokeEmitter)
                m_SmokeEmitter->setEnabled(false);
            if (m_WaveEmitter)
                m_WaveEmitter->setEnabled(false);
        }
    }

    if (m_StirrerInside) {
        // Running average that keeps nine tenths of the old strength. From 0, a step of length 20
        // at dt = 0.1 gives 0.2, which makes a ripple rate of 80 to 200 and a radius of 0.2.
        m_StirStrength = 0.9f * m_StirStrength + 0.1f * m_StirrerMovement.length() * dt;
        // Each movement counts once. A stirrer that is held still then loses a tenth of its
        // strength per update, and the ripples die down.
        m_StirrerMovement = Ogre::Vector3::ZERO;
        if (m_StirrerEmitter) {
            if (auto* rate = dynamic_cast<DynamicAttributeRandom*>(m_StirrerEmitter->getDynEmissionRate()))
                rate->setMinMax(400.0f * m_StirStrength, 1000.0f * m_StirStrength);
            m_StirrerEmitter->setRadius(m_StirStrength);
        }
    }

    // Comes last so that the particles are advanced with the values set in this step.
    if (m_System)
        m_System->update(dt);
}

// These getters hand out pointers into the particle system, which are null after DeInit or when
// the emitter could not be made. Callers must not keep them beyond DeInit.
ParticleKit::TechniqueEmitter* cl_Mixture::GetStirrerEmitter() const { return m_StirrerEmitter; }
ParticleKit::TechniqueEmitter* cl_Mixture::GetSmokeEmitter() const { return m_SmokeEmitter; }
ParticleKit::TechniqueEmitter* cl_Mixture::GetWaveEmitter() const { return m_WaveEmitter; }
ParticleKit::TechniqueEmitter* cl_Mixture::GetBubbleEmitter() const { return m_BubbleEmitter; }
ParticleKit::TechniqueEmitter* cl_Mixture::GetParticleEmitter() const { return m_ParticleEmitter; }
