/*
 * Plays one sound in series of runs: a random break, then a random number of runs, then the next
 * break, with fades and a volume that can follow a scene node. Update drives it all: it counts the
 * break down, calls StartPlaying, and moves the fades and the gain while a run is under way. The
 * effect passes itself to the mixer as callback, and PlaybackFinished counts the runs down and
 * opens the next series. m_PlaybackId ties these together, with -1 meaning that no run is under
 * way. A failure ends in Silence, which lasts until LoadFromXml is called again.
 */
#include "graphics/effects/cl_SoundEffect.h"
#include <algorithm>
#include <cmath>
#include <OgreMath.h>
#include <OgrePlane.h>
#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "sound/PlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

cl_SoundEffect::cl_SoundEffect(const std::string& id, const std::string& type)
    : cl_BaseEffect(type, id), m_Random([] { return Ogre::Math::UnitRandom(); })
{
}

cl_SoundEffect::~cl_SoundEffect()
{
    // The run must neither outlive the effect nor report its end to it.
    StopPlaying();
}

cl_SoundMixer* cl_SoundEffect::Mixer()
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    return sound ? sound->GetSoundMixer() : nullptr;
}

// An empty source brings the OGRE default back, since calling an empty std::function would throw.
void cl_SoundEffect::SetRandomSource(RandomSource source)
{
    if (source)
        m_Random = std::move(source);
    else
        m_Random = [] { return Ogre::Math::UnitRandom(); };
}

float cl_SoundEffect::UnitRandom()
{
    // The ranges drawn below rely on a value in [0, 1], whatever the source returns. A NaN comes
    // out as 0, because std::max keeps its first argument when the comparison fails.
    return std::min(1.0f, std::max(0.0f, m_Random()));
}

float cl_SoundEffect::GetNewBreakTime()
{
    // With breakMin 2 and breakMax 6, a draw of 0.25 gives a break of 3 seconds.
    return m_Description.breakMin + (m_Description.breakMax - m_Description.breakMin) * UnitRandom();
}

int cl_SoundEffect::GetNewPlaycount()
{
    // Drawn from [min, max + 1) so that every count is equally likely; a draw of 1 is max.
    const double min = m_Description.repeatMin;
    const double max = m_Description.repeatMax;
    // For 2 to 4 runs this is 2 + 3 * draw: 0.5 gives 3.5 and so 3 runs, while 1 gives 5 and is
    // cut to 4. Working in double keeps max + 1 from overflowing an int.
    const double drawn = min + (max + 1.0 - min) * UnitRandom();
    return static_cast<int>(std::min(std::floor(drawn), max));
}

void cl_SoundEffect::LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager)
{
    cl_BaseEffect::LoadFromXml(element, sceneManager);
    // The old run has to end before its description is replaced. StartSeries comes last, because
    // it draws from the new description.
    StopPlaying();
    m_Description = ReadSoundEffectDescription(element);
    m_SceneManager = sceneManager;
    m_Volume = m_Description.volume;
    m_DistanceGain = 1.0f;
    m_Loaded = true;
    m_Silenced = false;
    m_SoftStop = false;
    StartSeries();
}

// Only sets the series up. The sound itself starts from Update once the break is over, or straight
// from PlaybackFinished when there is no break.
void cl_SoundEffect::StartSeries()
{
    m_Waiting = true;
    m_BreakTimer = GetNewBreakTime();
    m_PlaysLeft = GetNewPlaycount();
    m_EndFade = false;
    m_FadeElapsed = 0.0f;
    // Every series fades in, the first one too.
    m_FadingIn = m_Description.fadeInTime > 0.0f;
    m_FadeFactor = m_FadingIn ? 0.0f : 1.0f;
}

void cl_SoundEffect::Unload()
{
    StopPlaying();
    m_SceneManager = nullptr;
    // An unloaded effect starts no more runs, even when it is still ticked.
    m_Loaded = false;
}

// Either way the current run is cut off. Activation forgets an earlier soft stop and begins with a
// fresh break, but it does not lift m_Silenced.
void cl_SoundEffect::OnSetActive(bool active)
{
    StopPlaying();
    if (!active)
        return;
    m_SoftStop = false;
    StartSeries();
}

void cl_SoundEffect::SoftStop(float time)
{
    // Update divides by m_SoftStopTime, so a time of zero or less must not get past this point.
    if (time <= 0.0f) {
        SetActive(false);
        return;
    }
    m_SoftStop = true;
    // The fades share m_FadeElapsed, so the other two are called off before the soft stop starts
    // counting from zero.
    m_FadingIn = false;
    m_EndFade = false;
    m_FadeElapsed = 0.0f;
    m_SoftStopTime = time;
}

void cl_SoundEffect::NotifyLeavingSceneSoon(float seconds)
{
    if (m_Description.fadeOnSceneLeave)
        SoftStop(seconds);
}

void cl_SoundEffect::Silence(const std::string& why)
{
    // Logged once only; Update and PlaybackFinished check the flag and start nothing while it is
    // set.
    if (!m_Silenced)
        LOG_ERROR("Sound effect '%s': %s; it stays silent", GetId().c_str(), why.c_str());
    m_Silenced = true;
    m_Waiting = true;
}

void cl_SoundEffect::Update(float dt)
{
    if (!m_Active || !m_Loaded || m_Silenced)
        return;
    if (m_Waiting) {
        m_BreakTimer -= dt;
        if (m_BreakTimer <= 0.0f)
            StartPlaying();
    } else if (m_PlaybackId < 0) {
        StartPlaying();  // the next run of the series
    } else {
        if (m_EndFade) {
            m_FadeElapsed += dt;
            if (m_FadeElapsed >= m_Description.fadeOutTime) {
                LOG_INFO("Fading out done");
                m_FadeElapsed = 0.0f;
                m_FadeFactor = 0.0f;
                m_EndFade = false;
            } else {
                // With a fadeOutTime of 4, one second into the fade gives 0.75.
                m_FadeFactor = 1.0f - m_FadeElapsed / m_Description.fadeOutTime;
            }
        } else if (m_SoftStop) {
            m_FadeElapsed += dt;
            const float left = std::min(1.0f, std::max(0.0f, 1.0f - m_FadeElapsed / m_SoftStopTime));
            // Never louder than when the soft stop began (a fade-in may have been under way).
            m_FadeFactor = std::min(m_FadeFactor, left);
        } else if (m_PlaysLeft == 1 && m_Description.fadeOutTime > 0.0f) {
            cl_SoundMixer* mixer = Mixer();
            cl_PlaybackObject* playback = mixer ? mixer->GetPlaybackObject(m_PlaybackId) : nullptr;
            if (playback) {
                const float timeToGo = playback->GetLength() - playback->GetElapsed();
                if (timeToGo > 0.0f && timeToGo < m_Description.fadeOutTime) {
                    m_EndFade = true;
                    // The fade is meant to reach zero with the end of the sound, so the part of it
                    // already missed is counted as elapsed: with a fadeOutTime of 3 and 2.9
                    // seconds to go it starts at 0.1.
                    m_FadeElapsed = m_Description.fadeOutTime - timeToGo;
                    LOG_INFO("Start fading out. TimeToGo: %f", timeToGo);
                }
            }
        }
        if (m_FadingIn) {
            m_FadeElapsed += dt;
            if (m_FadeElapsed >= m_Description.fadeInTime) {
                LOG_INFO("Fading in done");
                m_FadeElapsed = 0.0f;
                m_FadeFactor = 1.0f;
                m_FadingIn = false;
            } else {
                m_FadeFactor = m_FadeElapsed / m_Description.fadeInTime;
            }
        }
    }
    // StartPlaying above may just have silenced the effect.
    if (m_Silenced)
        return;
    if (!m_Description.positionNode.empty())
        UpdatePosition();
    // Checked only now, because UpdatePosition stops the run when its node is gone.
    if (m_PlaybackId >= 0)
        UpdateVolume();
}

void cl_SoundEffect::StartPlaying()
{
    cl_SoundMixer* mixer = Mixer();
    if (!mixer) {
        Silence("there is no sound system");
        return;
    }
    if (!m_Description.positionNode.empty()) {
        // The distance gain must be known before the run starts, otherwise its first moments would
        // play with an outdated one. Effects tied to a node keep the volume of the description and
        // draw no random one.
        UpdatePosition();
        if (m_Silenced)
            return;
    } else if (m_Description.randomVolume) {
        m_Volume = m_Description.randomVolumeMin +
                   (m_Description.randomVolumeMax - m_Description.randomVolumeMin) * UnitRandom();
    }
    LOG_INFO("Start soundeffect playback");
    m_Waiting = false;
    const float gain = GetGain();
    // The end can be reported from within the calls below. The flag keeps PlaybackFinished from
    // calling StartPlaying again from inside itself.
    m_Starting = true;
    const int id = m_Description.randomDirection
                       ? mixer->PlaySoundEffect(m_Description.soundId, GetRandomPosition(), this, CHANNEL_EFFECTS, gain)
                       : mixer->PlaySoundEffect(m_Description.soundId, this, CHANNEL_EFFECTS, gain);
    if (id <= 0) {
        m_Starting = false;
        Silence("sound '" + m_Description.soundId + "' cannot be played");
        return;
    }
    // Stored before playback->Update, so that PlaybackFinished recognises the run if it ends
    // there; it then sets the id back to -1, which the comparison further down detects.
    m_PlaybackId = id;
    cl_PlaybackObject* playback = mixer->GetPlaybackObject(id);
    if (playback) {
        // Without breaks the sound runs without end.
        if (m_Description.breakMax <= 0.0f)
            playback->SetLooping(true);
        UpdateVolume();
        playback->Update(0.0f);  // the gain applies at once
    }
    m_Starting = false;
    if (m_PlaybackId == id)
        return;
    // The run ended while it was being started: its sound has nothing to play (a file that
    // cannot be loaded). Starting again at once would only fail again, every frame.
    Silence("sound '" + m_Description.soundId + "' ends as soon as it starts");
}

void cl_SoundEffect::StopPlaying()
{
    if (m_PlaybackId < 0)
        return;
    const int id = m_PlaybackId;
    // Cleared before the mixer is called, so that an end reported meanwhile no longer matches the
    // current run.
    m_PlaybackId = -1;
    cl_SoundMixer* mixer = Mixer();
    // Stopped on purpose: its end is no news to this effect, which may be going away. A sound
    // stopped elsewhere already (all sounds at a chapter change) is simply gone.
    if (mixer && mixer->HasPlayback(id)) {
        mixer->SetSoundCallback(id, nullptr);
        mixer->StopSoundEffect(id);
    }
}

void cl_SoundEffect::PlaybackFinished(int playbackId, en_PlaybackResult result)
{
    if (playbackId != m_PlaybackId)
        return;  // not the current run
    m_PlaybackId = -1;
    // With 3 runs drawn, the first two ends leave 2 and 1 and return here; Update then starts the
    // next run because m_Waiting is still false. The third end leaves 0 and opens a new series.
    --m_PlaysLeft;
    if (m_PlaysLeft >= 1)
        return;
    if (m_SoftStop) {
        // A soft-stopped effect stays as quiet as it has become.
        const float factor = m_FadeFactor;
        const float elapsed = m_FadeElapsed;
        StartSeries();
        m_FadingIn = false;
        m_FadeFactor = factor;
        m_FadeElapsed = elapsed;
    } else {
        StartSeries();
    }
    // Without a break the next series follows at once instead of waiting for the next Update,
    // which would leave a gap.
    if (result == PLAYBACK_FINISHED && m_BreakTimer <= 0.0f && !m_Starting && m_Active && m_Loaded && !m_Silenced)
        StartPlaying();
}

float cl_SoundEffect::GetGain() const
{
    float gain = m_DistanceGain * m_Volume * m_FadeFactor;
    if (m_Description.duckWithSpeech) {
        if (cl_SoundMixer* mixer = Mixer())
            gain *= mixer->GetCurrentSpeachDampFactor();
    }
    // The factors multiply, so 0.5 for distance, 0.8 for volume and 0.5 for the fade give 0.2. A
    // negative or non-finite product becomes silence and never reaches the mixer.
    return std::isfinite(gain) && gain > 0.0f ? gain : 0.0f;
}

void cl_SoundEffect::UpdateVolume()
{
    cl_SoundMixer* mixer = Mixer();
    if (!mixer || m_PlaybackId < 0)
        return;
    if (cl_PlaybackObject* playback = mixer->GetPlaybackObject(m_PlaybackId))
        playback->SetVolume(GetGain());
}

void cl_SoundEffect::UpdatePosition()
{
    if (!m_SceneManager)
        return;
    const std::string& name = m_Description.positionNode;
    if (!m_SceneManager->hasSceneNode(name)) {
        m_DistanceGain = 0.0f;
        StopPlaying();
        Silence("scene node '" + name + "' does not exist");
        return;
    }
    const Ogre::Vector3 position = m_SceneManager->getSceneNode(name)->_getDerivedPosition();
    // An unknown distance comes back as -1 and, with a distanceMin of zero or more, counts as
    // near: the sound plays at full gain.
    const float d = GetDistanceToReceiver(position);
    const float min = m_Description.distanceMin;
    const float max = m_Description.distanceMax;
    if (d <= min)
        m_DistanceGain = 1.0f;
    else if (d > max)
        m_DistanceGain = 0.0f;
    else
        m_DistanceGain = EaseInEaseOut(1.0f - (d - min) / (max - min));
    if (!std::isfinite(m_DistanceGain))
        m_DistanceGain = 0.0f;
}

float cl_SoundEffect::GetDistanceToReceiver(const Ogre::Vector3& position) const
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    if (!scene || !scene->GetCamera())
        return -1.0f;
    const Ogre::Ray ray = scene->GetSceneRay(0.5f, 0.5f);
    // The plane goes through the position at right angles to the view ray, so the hit is the point
    // of the ray level with the node. The result is the sideways distance from the line of sight:
    // a node straight ahead gives 0 at any depth, one behind the ray's origin gives -1.
    const Ogre::Plane plane(ray.getDirection(), position);
    const std::pair<bool, Ogre::Real> hit = ray.intersects(plane);
    if (!hit.first)
        return -1.0f;
    const float distance = position.distance(ray.getPoint(hit.second));
    return std::isfinite(distance) ? distance : -1.0f;
}

Ogre::Vector3 cl_SoundEffect::GetRandomPosition()
{
    const float min = static_cast<float>(m_Description.directionMin);
    const float max = static_cast<float>(m_Description.directionMax);
    const float angle = std::trunc(min + (max - min) * UnitRandom());
    // The angle is in whole degrees around the vertical axis, at distance 1 from the origin: 0
    // gives (1, 0, 0) and 90 gives (0, 0, -1).
    return Ogre::Quaternion(Ogre::Degree(angle), Ogre::Vector3::UNIT_Y) * Ogre::Vector3::UNIT_X;
}
