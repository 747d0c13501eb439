#pragma once
#include <string>
#include <vector>
#include <OgreQuaternion.h>
#include "graphics/shots/cl_ShotGenerator.h"

namespace Ogre {
class SceneManager;
class SceneNode;
}
class TiXmlElement;
class cl_ArgList;
class cl_IngameMenu;
class cl_Scene;
class IMixerCallback;
struct st_HotSpotEntry;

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

// The backdrop and camera shot of the scene a puzzle replaces while it runs.
struct st_SceneView {
    std::string backdrop;
    st_Shot shot;
};
// Shows the puzzle's backdrop and shot; returns the view they replace.
st_SceneView ShowView(const std::string& backdrop, const std::string& shot);
// Puts a view from ShowView back.
void RestoreView(const st_SceneView& previous);
// Shows the HUD and clears its selected and exit flags, as a puzzle leaves it.
void ReleaseHud();

// The scene node of that name; a logged error naming the game type (and, when given, whose node
// it is) when the scene has none.
Ogre::SceneNode* FindNode(Ogre::SceneManager* manager, const std::string& name, const char* gameType,
                          const std::string& owner = "");
// One frame of a symbol circle's turn by one step (stepAngle radians, stepsPerSecond steps a
// second): the node yaws about its own Y axis, counter-clockwise for positive angles, and turned
// keeps how far the step has gone. True when the step is complete: turned is back at 0, and the
// caller sets the node's resting orientation. A missing node turns unseen.
bool TurnByStep(Ogre::SceneNode* node, float& turned, float stepAngle, float stepsPerSecond, float seconds,
                bool counterClockwise);
// The puzzle's one hot spot, on the node of the current scene's click object of that name; the
// list is emptied first (the scene's own hot spots are not shown) and stays so without the object.
void FillClickObjectHotSpot(std::vector<st_HotSpotEntry>& hotSpots, const std::string& clickObject,
                            const char* interactionMode, const char* id);

// Symbol circles keep their places between runs (and in save games) in a table of the script
// globals ("_globals.mg_..."), an entry a circle with the fields "degree" and "symbol".
struct st_SavedCircle {
    std::string id;
    int degrees = 0;
    int symbol = 0;
};
// The table's entry of the circle with that id: ids come from the data, so they are quoted keys
// and never code.
std::string SavedKey(const std::string& table, const std::string& id);
// Replaces the table with an entry for each circle.
void SaveCircles(const std::string& table, const std::vector<st_SavedCircle>& circles);
// The integer the Lua query returns; false when it returns nothing or nil (a failed query is
// logged by the script system).
bool SavedInteger(const std::string& query, int& value);
// A line of the game's log file for players' reports and watchers (the end-to-end runs): a move
// the puzzle took.
void LogMove(const std::string& line);
}  // namespace PuzzleSupport
