#pragma once
#include <string>

class TiXmlElement;

// What a "sound" effect element asks for, already put in order (a range's max is never below
// its min, at least one run per series, no negative break). Absent or unreadable values keep
// these defaults; values no one could mean are cut to a bound and logged.
struct st_SoundEffectDescription {
    std::string soundId;
    float volume = 1.0f;
    bool duckWithSpeech = false;
    bool fadeOnSceneLeave = true;
    float breakMin = 0.0f;
    float breakMax = 0.0f;
    int repeatMin = 1;
    int repeatMax = 1;
    std::string positionNode;  // empty: no node, the distance gain stays 1
    float distanceMin = 0.0f;
    float distanceMax = 0.0f;
    float fadeOutTime = 0.0f;
    float fadeInTime = 0.0f;
    bool randomVolume = false;
    float randomVolumeMin = 0.0f;
    float randomVolumeMax = 1.0f;
    bool randomDirection = false;
    int directionMin = 0;  // whole degrees
    int directionMax = 360;
};

st_SoundEffectDescription ReadSoundEffectDescription(const TiXmlElement* effect);
