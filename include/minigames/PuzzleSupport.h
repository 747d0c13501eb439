#pragma once
#include <string>
#include <vector>
#include <OgreQuaternion.h>

class TiXmlElement;
class cl_ArgList;
class cl_IngameMenu;
class cl_Scene;
class IMixerCallback;

// What the symbol puzzles ask of the running game, each a null-safe look-up or call.
namespace PuzzleSupport {
cl_Scene* CurrentScene();
cl_IngameMenu* Hud();
// The playback id, 0 when the sound has no definition or there is no sound.
int PlayEffect(const std::string& soundId, IMixerCallback* callback = nullptr);
void RunScript(const std::string& script);
// The results of the script; empty when it failed (the script system logs why).
cl_ArgList RunScriptForResults(const std::string& script);
// The first boolean among the results; false when there is none.
bool FirstBool(const cl_ArgList& results);
// The attribute's text; a logged error naming the game type, attribute and row when it is missing.
const char* RequiredAttribute(TiXmlElement* element, const char* name, const char* gameType);
// White-space separated integers; a piece that is no number reads as 0.
std::vector<int> ReadIntegers(const char* text);
// An integer text; 0 when it is missing or no number.
int ReadInteger(const char* text);
// The rotation by angle radians around the Y axis.
Ogre::Quaternion YawRotation(float radians);
// The yaw of an orientation in whole degrees (truncated).
int YawDegrees(const Ogre::Quaternion& orientation);
// A line of the game's log file for players' reports and watchers (the end-to-end runs): a move
// the puzzle took.
void LogMove(const std::string& line);
}  // namespace PuzzleSupport
