#pragma once
#include <string>
#include <vector>

class TiXmlElement;
struct st_PatchAnimationProperties;

// The frames, speed and duration of a patch-item animation element for an animated patch of
// frameCount frames of frameDuration seconds each; no OGRE needed.
void ReadPatchAnimationTiming(const TiXmlElement* element, int frameCount, float frameDuration,
                              st_PatchAnimationProperties& animation);
// "0-3,7,5-4": frames and ranges; a reversed range adds nothing, empty items are skipped.
std::vector<int> ParseFrameSequence(const std::string& text);
