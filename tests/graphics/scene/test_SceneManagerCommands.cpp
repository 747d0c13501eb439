// The "scenemanager" commands against a loaded scene: every command with good, wrong and missing
// arguments, and what it did to the scene's nodes, lights, patches, materials and fog, to the
// scene objects and to the game state.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "common/Command.h"
#include "common/Registration.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/navmesh/NavmeshTestSupport.h"
#include "graphics/sceneloading/SceneLoaderTestSupport.h"

namespace {

// The hall: two backdrops with a still and an animated patch, two layout entities, two lights
// (masks 1 and 2), two helpers and linear fog.
const char* const kHall = R"(<scene id="hall" assetref="scenes_hall">
  <backdrop name="default" width="1024" height="768" cam="cam_main">
    <patch id="p_still" width="100" height="50" x="10" y="20" src="still.png"/>
    <animatedpatch id="p_anim" width="64" height="64" src="anim.png" duration="2">
      <framelayout framesPerLine="2" count="4"/></animatedpatch>
  </backdrop>
  <backdrop name="side" width="800" height="600" cam="cam_side"/>
  <osmdata>
    <cameras>
      <camera name="cam_main" FOV="0.8"><position x="0" y="2" z="10"/><rotation w="1" x="0" y="0" z="0"/></camera>
      <camera name="cam_side" FOV="0.8"><position x="10" y="2" z="0"/><rotation w="1" x="0" y="0" z="0"/></camera>
    </cameras>
    <entities>
      <entity name="ao_box" filename="quad.mesh"/>
      <entity name="co_door" filename="quad.mesh"/>
    </entities>
    <lights>
      <light name="lamp" type="omni" on="true"/>
      <light name="spot" type="spot" on="true"/>
    </lights>
    <helpers>
      <helper name="sp_default"><position x="50" y="0" z="50"/></helper>
      <helper name="shelf"><position x="2" y="1" z="0"/></helper>
    </helpers>
    <fogMode type="3" linearStart="10" linearEnd="50"><color r="0.2" g="0.3" b="0.4" a="0.5"/></fogMode>
  </osmdata>
</scene>)";

// The hero stands in the hall, the sage in both scenes; the key lies on the shelf, the cup in the yard.
const char* const kGameState = R"(<gamestate>
  <currentcharacter characterid="hero"/>
  <scenes>
    <scene idref="scenes_hall">
      <sceneobject itemref="key" locationref="shelf"/>
      <puppet characterref="hero" locationref="sp_default"/>
      <puppet characterref="sage" locationref="sp_sage"/>
    </scene>
    <scene idref="scenes_yard">
      <sceneobject itemref="cup" locationref="bench"/>
      <puppet characterref="sage" locationref="bench"/>
    </scene>
  </scenes>
</gamestate>)";

// The hall and its neighbours on a root without a render system, with the demo hero as avatar,
// the key as a scene item and a light that shares the hero's name. The yard is a known scene.
class SceneCommandWorld {
public:
    // The order of the steps matters: resources and materials come first, then the asset pools and
    // the running game, then the managers, then the hall, and last the extra nodes, light and
    // navmesh that the table names. A failed EXPECT in here is charged to the test that built the
    // world, but does not stop the construction.
    SceneCommandWorld()
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
        // Material scripts are parsed when the group is initialised, so all three folders have to
        // be registered before that call.
        for (const char* folder : {"meshes", "materials", "puppets"})
            groups.addResourceLocation(common + folder, "FileSystem", "SceneCommands");
        groups.initialiseResourceGroup("SceneCommands");
        // These are the images named by the hall's two patches, so they have to exist before the
        // loader runs further down.
        HeadlessScene::MakeTexture("still.png", 128, 64);
        HeadlessScene::MakeTexture("anim.png", 136, 136);
        // Both layout entities of the hall, ao_box and co_door, use this mesh.
        MakeQuadMesh("quad.mesh", 2, 2);
        MakeQuadMesh("axes.mesh", 1, 1);
        // The game's shadow casters need a render system; plain materials stand in.
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        // The lookup before creating matters because Ogre refuses a second material of the same
        // name with an exception. The Test materials serve the SwapMaterial rows: Test/Old and
        // Test/Other are put on the two entities below, Test/New is the target of the swap.
        // Test/Gone is deliberately not in this list, since one row needs a name that does not
        // exist.
        for (const char* name : {"Ruvo/DepthShadowmap/Caster", "Ruvo/DepthShadowMapEx/Caster", "Test/Old",
                                 "Test/New", "Test/Other"})
            if (!materials.getByName(name))
                materials.create(name, "General");

        // The location commands take parameter keys, not asset ids, and each asset resolves them
        // through its own logic: for the sage key_well means "well". The hero has no key_well but
        // a key_gate, so rows must use keys that the moved asset owns. The key key_nowhere leads
        // to scenes_none, which the scene pool does not hold.
        pools.WriteChapter("characters.xml", R"(<assetpool>
  <asset id="hero"><logic><parameter key="key_yard" assetid="scenes_yard"/><parameter key="key_gate" assetid="gate"/>
    <parameter key="key_hall" assetid="scenes_hall"/></logic></asset>
  <asset id="sage"><logic><parameter key="key_yard" assetid="scenes_yard"/><parameter key="key_hall" assetid="scenes_hall"/>
    <parameter key="key_well" assetid="well"/><parameter key="key_nowhere" assetid="scenes_none"/></logic></asset>
</assetpool>)");
        // The cup and the lid have no logic at all, so no key can be resolved for them. The rows
        // "item without logic" and "item off the scene its key names" rely on this: the cup has to
        // stay on its bench in the yard.
        pools.WriteChapter("items.xml", R"(<assetpool>
  <asset id="key"><logic><parameter key="key_yard" assetid="scenes_yard"/><parameter key="key_hall" assetid="scenes_hall"/>
    <parameter key="key_well" assetid="well"/><parameter key="key_table" assetid="table"/>
    <parameter key="key_nowhere" assetid="scenes_none"/></logic></asset>
  <asset id="cup"/><asset id="lid"/>
</assetpool>)");
        // Only the hall and the yard are scene assets. The ids scenes_none, scenes_attic and
        // scenes_tower are left out on purpose, because rows use them as targets that must change
        // nothing in the game state.
        pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_hall"/><asset id="scenes_yard"/></assetpool>)");
        // All three files have to be written before the chapter is loaded, and the game state
        // follows the load because its references name assets from these pools.
        pools.LoadChapter();
        EXPECT_TRUE(pools.StartGame(kGameState));

        ogre = Ogre::Root::getSingleton().createSceneManager();
        // The extra nodes made below hang under this node, and one row hides it and expects ao_box
        // to be hidden along with it.
        ogre->getRootSceneNode()->createChildSceneNode("_game");
        camera = ogre->createCamera("gamecam");
        // This is the aspect of both backdrops: 1024 by 768 and 800 by 600 each give 4/3.
        camera->setAspectRatio(4.0f / 3.0f);
        characters = std::make_unique<cl_CharacterManager>();
        characters->Init(ogre);
        items = std::make_unique<cl_ItemManager>();
        items->Init(ogre);
        // The hero gets a definition so that the loader can bring it in as avatar, and the cup
        // gets one so that SetToSceneNode can load it on demand. The sage is given none, so the
        // row that sets its visual state expects "tired -": the asset changes, and there is no
        // scene object.
        Define(characters.get(), HeroCharacterElement());
        for (const char* item : {"key", "cup"})
            Define(items.get(), std::string("<item assetref=\"") + item +
                                    "\"><puppet><submeshes><submesh name=\"body\" meshfile=\"key.mesh\"/>"
                                    "</submeshes></puppet></item>");
        // Both fakes are installed before any scene is defined or loaded, so whatever loading asks
        // of them is answered. Calls recorded on the way are dropped at the end of the
        // constructor.
        cl_Seam<IGameComponentsHub>::Install(&hub);
        cl_Seam<ISceneNeighbours>::Install(&neighbours);

        // The yard is the target of the scene changes that succeed. The tower below is known to
        // the manager as well, but it is an overlay, and the rows expect GoToScene and
        // SwitchToScene to refuse it with an error and leave the curtain up.
        Define(&scenes, R"(<scene id="yard" assetref="scenes_yard"/>)");
        Define(&scenes, R"(<scene id="tower" assetref="scenes_tower" isOverlay="true"/>)");
        scenes.Init(ogre, camera);

        // This document owns the element handed to the scene, so it has to stay in scope until the
        // load below is done.
        TiXmlDocument hall;
        ParseXml(hall, kHall, "hall");
        scene.SetSceneDescription(hall.RootElement());
        // Shown from the start, so that the loader's avatar joins it.
        scenes.SetCurrentScene(&scene);
        // Loading with the backdrop "default" fixes the starting point for the backdrop rows: an
        // unknown name, a missing name or a number must leave "default" active.
        loader.Load(&scene, ogre, camera, "default", 2);
        EXPECT_TRUE(characters->GetCharacter("hero")->IsActive());
        // The curtain rows count on a raised curtain at the start, for example "up fading 1" after
        // a scene change and plain "up" after a refused one. Rows that need it lowered use the
        // hook CurtainDown.
        if (cl_Curtain* curtain = scenes.GetCurtain())
            curtain->SetUp();
        // The shelf helper sits at 2,1,0, which is why every row that must not move the key
        // expects "at:key" to read "2,1,0". The game state places the key on the same shelf.
        items->AddItem("key", "shelf");
        // The lid has no mesh of its own: its state "open" hides the patch p_still. Setting that
        // state must therefore show up twice, in the asset as "open" and in the patch as "hidden
        // 10,20".
        Define(items.get(), R"(<patchitem assetref="lid"><visualstates><visualstate name="open">
            <patch name="p_still" visible="false"/></visualstate></visualstates></patchitem>)");
        EXPECT_NE(items->LoadPatchItem("lid"), nullptr);

        // One name now stands for a character and for a light, so two rows can check that a single
        // SetLightMask call with 5 reaches both of them.
        ogre->createLight("hero");
        // The two entities carry different materials, so a swap from Test/Old must change ao_box
        // and must leave co_door alone.
        ogre->getEntity("ao_box")->setMaterialName("Test/Old");
        ogre->getEntity("co_door")->setMaterialName("Test/Other");
        Ogre::SceneNode* game = ogre->getSceneNode("_game");
        // The parent has no offset, turn or scale, so local and world coordinates of "plain" are
        // the same. A position written to it reads back unchanged, 4,5.5,-6 for 4,5.5,-6.
        game->createChildSceneNode("at_origin")->createChildSceneNode("plain", Ogre::Vector3(1, 2, 3));
        // This parent makes local and world space differ. Its child at local 1,0,0 lies at 10 + 2
        // * 1 = 12 in the world, and placing the child at local 4 puts it at 10 + 2 * 4 = 18. A
        // move by 1 gives 13 in world space but 14 in local space, because the parent's scale
        // doubles it.
        Ogre::SceneNode* moved = game->createChildSceneNode("moved", Ogre::Vector3(10, 0, 0));
        moved->setScale(2, 2, 2);
        moved->createChildSceneNode("moved_child", Ogre::Vector3(1, 0, 0));
        // The node starts 40 units above the floor so that dropping is visible: moved by 10 along
        // x it ends at 70,0,60 with the drop flag and at 70,40,60 without it.
        game->createChildSceneNode("drop", Ogre::Vector3(60, 40, 60));
        // The drop flag of MoveSceneNode needs a floor to land on. Two steps provide it: the mesh
        // is added to the scene under a name, and the scene asset is told that name. With only one
        // of them the name and the mesh would not meet.
        auto* navmesh = new cl_Navmesh();
        EXPECT_TRUE(BuildPlain(*navmesh, ToArrays(HoleAndIslandGrid())));
        st_NavMeshData floor;
        floor.name = "nm_floor";
        floor.navmesh = navmesh;
        scene.AddNavmesh(floor);
        scene.GetSceneAsset()->SetNavmeshId("nm_floor");
        // Nodes made above have not been through an update yet, so the derived transforms are
        // computed once before the first command reads them.
        ogre->getRootSceneNode()->_update(true, false);
        // Rows compare the full list of calls, so anything recorded during the set-up has to go;
        // otherwise even a row that expects no calls would fail.
        neighbours.calls.clear();
    }

    // Takes the world down while all members are still alive. The hall is a member declared after
    // the scene manager and so is destroyed before it, which is why it has to be unloaded and
    // detached here and not left to the member destructors.
    ~SceneCommandWorld()
    {
        // A row may have left another scene current. The scene manager releases that one, while
        // the hall is this class's own member and goes back through the loader that loaded it.
        if (scenes.GetCurrentScene() && scenes.GetCurrentScene() != &scene)
            scenes.ReleaseCurrentScene();
        // A scene without an Ogre scene manager is not loaded, so there is nothing to unload.
        if (scene.GetOgreSceneManager())
            loader.Unload(&scene);
        scenes.SetCurrentScene(nullptr);
        // The fakes leave in the reverse order of their installation, and only after the scenes
        // are gone, so that unloading can still call them.
        cl_Seam<ISceneNeighbours>::Uninstall(&neighbours);
        cl_Seam<IGameComponentsHub>::Uninstall(&hub);
        camera_.DeInit();
        // Without these two resets the managers would live until the member destructors run, and
        // would then outlast the scene, the neighbours and the hub, which are declared after them.
        // Items go before characters, the reverse of their creation.
        items.reset();
        characters.reset();
    }

    // Feeds a piece of XML to anything that has a matching LoadFromXml, so the character, item and
    // scene managers share one helper. The document lives only for the duration of the call.
    template <class Parser>
    static void Define(Parser* parser, const std::string& xml)
    {
        TiXmlDocument document;
        ParseXml(document, xml, "definition");
        parser->LoadFromXml(document.RootElement(), "chapter", false);
    }

    // What a probe name shows of the world: "<kind>:<name>".
    std::string Probe(const std::string& probe);

    // Declared first and therefore destroyed last: the Ogre root has to outlive everything below
    // that holds Ogre objects.
    cl_HeadlessOgre root;
    // Built after the root and destroyed before it, because of its place in the member list.
    std::unique_ptr<SizedTextureManager> textures = std::make_unique<SizedTextureManager>();
    PoolsWorld pools;
    // Made in the constructor and not released by this class; it is a plain pointer used by the
    // set-up and the probes.
    Ogre::SceneManager* ogre = nullptr;
    Ogre::Camera* camera = nullptr;
    cl_ValueSourceManager sources;
    cl_ControllerManager controllers;
    cl_TriggerManager triggers;
    cl_EffectManager effects;
    cl_Camera camera_;
    cl_SceneManager scenes;
    std::unique_ptr<cl_CharacterManager> characters;
    std::unique_ptr<cl_ItemManager> items;
    cl_RecordingHub hub;
    FakeNeighbours neighbours;
    // Probes read this scene directly and do not ask the scene manager for the current one. They
    // therefore keep working when no scene is shown.
    cl_Scene scene;
    cl_SceneLoader loader;
};

// Gives numbers a stable spelling for comparison. Values closer to zero than 5e-5 become "0",
// which removes rounding noise and the sign of a negative zero after rotations. The format keeps
// six significant digits and drops trailing zeros, so the float 0.2 reads "0.2" and 20.0 reads
// "20".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::abs(value) < 5e-5 ? 0.0 : value);
    return text;
}

std::string Vector(const Ogre::Vector3& v) { return Number(v.x) + "," + Number(v.y) + "," + Number(v.z); }

// Light masks are shown in hex without prefix or padding: 12 reads "c" and a mask with all 32 bits
// set reads "ffffffff".
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Where the scene asset's state puts items and characters: "sceneobject key@shelf;puppet hero@sp_default;".
std::string Entries(cl_SceneAsset* asset)
{
    // An asset that is null or has no state yields an empty text. Entries keep their order in the
    // document, so a row also checks where a new one lands: the hero placed in the yard is
    // expected behind the cup and the sage.
    std::string text;
    TiXmlElement* state = asset ? asset->GetSceneState() : nullptr;
    for (TiXmlElement* e = state ? state->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (e->ValueStr() != "puppet" && e->ValueStr() != "sceneobject")
            continue;
        // The attribute that holds the id depends on the kind of entry. A missing id or location
        // is printed as an empty text, so the gap shows up in the comparison.
        const char* id = e->Attribute(e->ValueStr() == "puppet" ? "characterref" : "itemref");
        const char* at = e->Attribute("locationref");
        text += e->ValueStr() + " " + (id ? id : "") + "@" + (at ? at : "") + ";";
    }
    return text;
}

// Turns one aspect of the world into text that a row can compare with its expected effect. Most
// probes read the Ogre scene, the hall or the asset pools and not the command's own answer, so a
// command cannot pass by merely reporting success.
std::string SceneCommandWorld::Probe(const std::string& probe)
{
    // Only the first colon separates kind and name. A probe without a colon, such as "fog", is all
    // kind and gets an empty name.
    const size_t colon = probe.find(':');
    const std::string kind = probe.substr(0, colon);
    const std::string name = colon == std::string::npos ? "" : probe.substr(colon + 1);
    // A command may just have moved or turned a node, so the derived transforms are refreshed
    // before anything is read.
    ogre->getRootSceneNode()->_update(true, false);
    // This is the position relative to the parent, while "world" below includes all parents:
    // moved_child reads 1,0,0 here and 12,0,0 there. Ogre throws for a node it does not know, so
    // both need an existing name.
    if (kind == "pos")
        return Vector(ogre->getSceneNode(name)->getPosition());
    if (kind == "world")
        return Vector(ogre->getSceneNode(name)->_getDerivedPosition());
    // Three directions are easier to check by hand than a quaternion, and they do not depend on
    // its sign. After 90 degrees around X the node's X axis stays, Y points along Z and Z along
    // minus Y, which prints as "1,0,0 0,0,1 0,-1,0".
    if (kind == "axes") {
        // Where the node's own axes point in the world.
        const Ogre::Quaternion q = ogre->getSceneNode(name)->_getDerivedOrientation();
        return Vector(q * Ogre::Vector3::UNIT_X) + " " + Vector(q * Ogre::Vector3::UNIT_Y) + " " +
               Vector(q * Ogre::Vector3::UNIT_Z);
    }
    if (kind == "visible")
        return ogre->getEntity(name)->isVisible() ? "shown" : "hidden";
    if (kind == "light") {
        Ogre::Light* light = ogre->getLight(name);
        // The cookie is read from the light's user data, where it must be a string, since the cast
        // throws on another type. An empty binding prints as "-".
        const Ogre::Any& cookie = light->getUserObjectBindings().getUserAny();
        return std::string(light->getVisible() ? "on" : "off") + " mask=" + Hex(light->getLightMask()) +
               " cookie=" + (cookie.has_value() ? Ogre::any_cast<std::string>(cookie) : "-");
    }
    // An object that is not there is reported as "none" here. The kinds "scale" and "at" below
    // have no such answer and need an object with a puppet.
    if (kind == "objmask") {
        cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(name);
        return object && object->GetPuppet() ? Hex(object->GetPuppet()->GetLightMask()) : "none";
    }
    if (kind == "scale") {
        cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(name);
        return Vector(object->GetPuppet()->GetSceneNode()->getScale());
    }
    if (kind == "at") {
        cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(name);
        return Vector(object->GetPuppet()->GetSceneNode()->_getDerivedPosition());
    }
    // Prints mode, colour with alpha, density, start and end in this order. The hall begins as "3
    // 0.2,0.3,0.4,0.5 0 10 50", where 3 is Ogre's linear mode. Density, start and end are separate
    // fields, so a row can tell which of them a command changed.
    if (kind == "fog") {
        const Ogre::ColourValue c = ogre->getFogColour();
        return std::to_string(int(ogre->getFogMode())) + " " + Number(c.r) + "," + Number(c.g) + "," +
               Number(c.b) + "," + Number(c.a) + " " + Number(ogre->getFogDensity()) + " " +
               Number(ogre->getFogStart()) + " " + Number(ogre->getFogEnd());
    }
    // The name has to be a patch of the hall, as the result is used without a check.
    if (kind == "patch") {
        cl_Patch* patch = scene.GetPatchByName(name);
        return std::string(patch->IsVisible() ? "shown " : "hidden ") + Number(patch->GetPosition().x) + "," +
               Number(patch->GetPosition().y);
    }
    // The cast is not checked at run time, so the name must belong to an animated patch. In the
    // hall that is p_anim only.
    if (kind == "anim") {
        auto* patch = static_cast<cl_AnimatedPatch*>(scene.GetPatchByName(name));
        return std::string(patch->GetEnabled() ? "running " : "still ") + Number(patch->GetTimePosition());
    }
    if (kind == "material")
        return ogre->getEntity(name)->getSubEntity(0)->getMaterialName();
    if (kind == "backdrop")
        return scene.GetBackdropName();
    // Combines the scene's flag with the visibility of co_door, so the row checks that the debug
    // view also has its effect on an entity; it expects "on shown".
    if (kind == "debug")
        return std::string(scene.IsDebugView() ? "on " : "off ") +
               (ogre->getEntity("co_door")->isVisible() ? "shown" : "hidden");
    // Ogre throws when asked for an entity it does not have, so existence is tested first. A
    // marker that exists but hangs on no node counts as "none" too.
    if (kind == "marker") {
        if (!ogre->hasEntity("sceneNodeVis") || !ogre->getEntity("sceneNodeVis")->getParentSceneNode())
            return "none";
        return ogre->getEntity("sceneNodeVis")->getParentSceneNode()->getName();
    }
    // An unknown id, or an asset of another type, becomes a null pointer here and then an empty
    // text.
    if (kind == "entries")
        return Entries(dynamic_cast<cl_SceneAsset*>(cl_PoolManager::GetSingleton()->GetScenePool()->GetAsset(name)));
    // The two parts are joined by a space, so an asset that is in no scene prints with a leading
    // space. That is why rows expect " default" for a key without a current scene.
    if (kind == "asset") {
        cl_ItemAsset* asset = cl_PoolManager::GetSingleton()->GetItemOrCharacter(name);
        return asset->GetCurrentScene() + " " + asset->GetVisualState();
    }
    // Either part is "-" when there is nothing to ask. This separates an asset that changed
    // together with its object, "broken broken", from one that has no object in the scene, "open
    // -".
    if (kind == "state") {
        // The item asset's, the scene object's and the patch item's visual state.
        cl_ItemAsset* asset = cl_PoolManager::GetSingleton()->GetItemOrCharacter(name);
        cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(name);
        return (asset ? asset->GetVisualState() : "-") + " " + (object ? object->GetVisualState() : "-");
    }
    // Each call ends with a semicolon and the order is kept, so extra, missing and swapped calls
    // all change the text.
    if (kind == "calls") {
        std::string text;
        for (const std::string& call : neighbours.calls)
            text += call + ";";
        return text;
    }
    if (kind == "interact")
        return scenes.MayInteract() ? "may" : "blocked";
    if (kind == "curtain") {
        // The remaining time is printed only while a fade runs. A curtain that has just begun to
        // fall is still up, hence "up fading 1" after a scene change.
        cl_Curtain* curtain = scenes.GetCurtain();
        if (!curtain)
            return "none";
        return std::string(curtain->IsUp() ? "up" : "down") + (curtain->IsFading() ? " fading " + Number(curtain->GetRemaining()) : "");
    }
    // A misspelt kind ends up in the comparison as this text, so the row fails and names the
    // probe.
    return "unknown probe " + probe;
}

// One argument of a command: S string, N double, I int, B bool.
struct st_Arg {
    // Decides which of the two fields below counts: the text for S, the number for the other
    // three.
    char type;
    std::string text;
    double number;
};
st_Arg S(const char* text) { return {'S', text, 0.0}; }
st_Arg N(double number) { return {'N', "", number}; }
// Every int fits exactly into a double, so the way back in MakeCommand loses nothing.
st_Arg I(int number) { return {'I', "", double(number)}; }
st_Arg B(bool value) { return {'B', "", value ? 1.0 : 0.0}; }

// One command call with all its expectations. The fields are filled by position in the table, so
// their order is fixed; a new field belongs at the end, where rows that omit it get a zero or null
// value.
struct st_Row {
    const char* what;
    const char* id;
    std::vector<st_Arg> args;
    // The return value of ExecuteCmd. An unknown patch, light or node still expects true, since
    // the command ran and found nothing. False is expected for too few arguments, a refused scene,
    // an unknown target material and an unknown command.
    bool result;
    // An empty text means that no out-argument may be present at all. An unknown patch's
    // visibility expects this, while an unknown node's position expects "N:0|N:0|N:0".
    const char* out;     // out-arguments as "<type>:<value>|..."
    const char* probe;   // what is looked at afterwards
    const char* effect;  // what it must show
    // Compared exactly, so an unexpected warning fails the row just as a missing one does. Giving
    // "12" as text for a light mask, for instance, costs one warning and sets the mask to 0.
    int warnings;        // conversion warnings expected
    const char* error;   // a text the one error line must contain; null: no error
    // Runs before the log is counted, so its own warnings are not charged to the row. Rows that
    // leave it out get a null pointer.
    void (*before)(SceneCommandWorld&);  // what is done first, if anything
};

// Declared ahead because the hooks below use it, while its definition follows the table.
void Run(SceneCommandWorld& world, const char* id, const std::vector<st_Arg>& args);

// Hooks that set the scene up for a row.
void KeyLitByLampOnly(SceneCommandWorld& world) { Run(world, "SetLightMask", {S("key"), I(1)}); }
// The value is passed as a double because 4294967295, all 32 bits, does not fit into an int.
// Taking away the spot's mask 2 then leaves fffffffd. Its counterpart starts from mask 1, where
// adding 2 gives 3.
void KeyLitByAll(SceneCommandWorld& world) { Run(world, "SetLightMask", {S("key"), N(4294967295.0)}); }
void LampOff(SceneCommandWorld& world) { Run(world, "DisableLight", {S("lamp")}); }
void AnimationRunning(SceneCommandWorld& world) { Run(world, "StartPatchAnimation", {S("p_anim")}); }
// Lets the next command read back what this one wrote. Under a parent at the origin the numbers
// come back as given.
void PlainPlaced(SceneCommandWorld& world) { Run(world, "SetSceneNodePosition", {S("plain"), I(4), N(5.5), I(-6)}); }
// Writes local coordinates. The reading row expects 18,0,0, since GetSceneNodePosition answers in
// world space while SetSceneNodePosition takes positions relative to the parent.
void ChildPlaced(SceneCommandWorld& world) { Run(world, "SetSceneNodePosition", {S("moved_child"), I(4), I(0), I(0)}); }
void Blocked(SceneCommandWorld& world) { Run(world, "BlockInteraction", {B(true)}); }
// Acts on the curtain directly and not through a command, so the fade rows do not depend on
// another command working.
void CurtainDown(SceneCommandWorld& world) { world.scenes.GetCurtain()->SetDown(); }
void LeaveRequested(SceneCommandWorld& world) { world.scenes.VisualizeNextSceneChangeAsLeave(true, "walk"); }

// The middle part of the message for too few arguments. It fits any command and any count, so rows
// use it where the exact numbers do not matter; a few rows spell out the whole line instead.
const char* const kMissing = "of 'scenemanager' needs";

// clang-format off
const st_Row kRows[] = {
    // Backdrops.
    {"backdrop", "ActivateBackdrop", {S("side")}, true, "", "backdrop", "side", 0, nullptr},
    {"unknown backdrop", "ActivateBackdrop", {S("attic")}, true, "", "backdrop", "default", 0, nullptr},
    {"backdrop without name", "ActivateBackdrop", {}, false, "", "backdrop", "default", 0, "The command 'ActivateBackdrop' of 'scenemanager' needs 1 arguments, 0 given."},
    {"backdrop given a number", "ActivateBackdrop", {I(2)}, true, "", "backdrop", "default", 1, nullptr},

    // Scene changes.
    {"go to a scene records it for the current character", "GoToScene", {S("scenes_yard")}, true, "", "asset:hero", "scenes_yard default", 0, nullptr},
    {"go to a scene lets the curtain fall", "GoToScene", {S("scenes_yard")}, true, "", "curtain", "up fading 1", 0, nullptr},
    // The hero cannot walk in this world: its walk out fails at once (the warning) and the change goes on.
    {"go to a scene after a leave request walks out first", "GoToScene", {S("scenes_yard")}, true, "", "curtain", "up fading 1", 1, nullptr, LeaveRequested},
    {"the walk out is a change", "GoToScene", {S("scenes_yard")}, true, "", "interact", "blocked", 1, nullptr, LeaveRequested},
    {"switch to a scene lets the curtain fall", "SwitchToScene", {S("scenes_yard")}, true, "", "curtain", "up fading 1", 0, nullptr},
    {"go to an unknown scene records nothing", "GoToScene", {S("scenes_attic")}, false, "", "asset:hero", "scenes_hall default", 0, "scenes_attic"},
    {"go to nowhere", "GoToScene", {}, false, "", "asset:hero", "scenes_hall default", 0, kMissing},
    {"go to an unknown scene leaves the curtain", "GoToScene", {S("scenes_attic")}, false, "", "curtain", "up", 0, "scenes_attic"},
    {"go to an overlay scene records nothing", "GoToScene", {S("scenes_tower")}, false, "", "asset:hero", "scenes_hall default", 0, "scenes_tower"},
    {"switch to an overlay scene", "SwitchToScene", {S("scenes_tower")}, false, "", "curtain", "up", 0, "scenes_tower"},
    {"switch to an unknown scene", "SwitchToScene", {S("scenes_attic")}, false, "", "curtain", "up", 0, "scenes_attic"},
    {"switch to nowhere", "SwitchToScene", {}, false, "", "asset:hero", "scenes_hall default", 0, kMissing},

    // Items and characters in the game state; the hall is shown, so it hears of its own changes.
    {"item to another scene", "SetLocation", {S("key"), S("key_yard"), S("key_well")}, true, "", "entries:scenes_yard",
     "sceneobject cup@bench;puppet sage@bench;sceneobject key@well;", 0, nullptr},
    {"item's asset takes the scene", "SetLocation", {S("key"), S("key_yard"), S("key_well")}, true, "", "asset:key", "scenes_yard default", 0, nullptr},
    {"item moved in the scene shown", "SetLocation", {S("key"), S("key_hall"), S("key_table")}, true, "", "calls", "moveitem key table;", 0, nullptr},
    {"item into a scene without asset", "SetLocation", {S("key"), S("key_nowhere"), S("key_well")}, true, "", "entries:scenes_hall",
     "sceneobject key@shelf;puppet hero@sp_default;puppet sage@sp_sage;", 0, nullptr},
    {"unknown key leaves the item sceneless", "SetLocation", {S("key"), S("key_none"), S("key_well")}, true, "", "asset:key", " default", 0, nullptr},
    {"item without logic", "SetLocation", {S("cup"), S("key_hall"), S("key_well")}, true, "", "entries:scenes_yard",
     "sceneobject cup@bench;puppet sage@bench;", 0, nullptr},
    {"unknown item", "SetLocation", {S("vase"), S("key_hall"), S("key_well")}, true, "", "calls", "", 0, nullptr},
    {"item with four arguments", "SetLocation", {S("key"), S("key_yard"), S("key_well"), S("x")}, true, "", "asset:key", " default", 0, nullptr},
    {"item with two arguments", "SetLocation", {S("key"), S("key_yard")}, false, "", "asset:key", " default", 0,
     "The command 'SetLocation' of 'scenemanager' needs 3 arguments, 2 given."},
    {"character to another scene", "SetLocationOfCharacter", {S("sage"), S("key_hall"), S("key_well")}, true, "", "calls", "movechar sage well;", 0, nullptr},
    {"character's asset takes the scene", "SetLocationOfCharacter", {S("sage"), S("key_yard"), S("key_well")}, true, "", "entries:scenes_yard",
     "sceneobject cup@bench;puppet sage@well;", 0, nullptr},
    {"character placed anew", "SetLocationOfCharacter", {S("hero"), S("key_yard"), S("key_gate")}, true, "", "entries:scenes_yard",
     "sceneobject cup@bench;puppet sage@bench;puppet hero@gate;", 0, nullptr},
    {"item is no character", "SetLocationOfCharacter", {S("key"), S("key_yard"), S("key_well")}, true, "", "asset:key", " default", 0, nullptr},
    {"character with four arguments", "SetLocationOfCharacter", {S("sage"), S("key_hall"), S("key_well"), S("x")}, true, "", "calls", "", 0, nullptr},
    {"character with one argument", "SetLocationOfCharacter", {S("sage")}, false, "", "calls", "", 0, kMissing},
    {"character off the scene shown", "RemoveCharacterFromScene", {S("sage")}, true, "", "calls", "removechar sage;", 0, nullptr},
    {"character off the scene shown, entries", "RemoveCharacterFromScene", {S("sage")}, true, "", "entries:scenes_yard",
     "sceneobject cup@bench;puppet sage@bench;", 0, nullptr},
    {"character off a scene by key", "RemoveCharacterFromScene", {S("sage"), S("key_yard")}, true, "", "entries:scenes_yard",
     "sceneobject cup@bench;", 0, nullptr},
    {"character off a scene by key leaves the hall", "RemoveCharacterFromScene", {S("sage"), S("key_yard")}, true, "", "calls", "", 0, nullptr},
    {"unknown character keeps the scene shown", "RemoveCharacterFromScene", {S("hero2"), S("key_yard")}, true, "", "entries:scenes_yard",
     "sceneobject cup@bench;puppet sage@bench;", 0, nullptr},
    {"character off nothing", "RemoveCharacterFromScene", {}, false, "", "calls", "", 0, kMissing},
    {"character off every scene", "RemoveCharacterFromAllScenes", {S("sage")}, true, "", "entries:scenes_yard", "sceneobject cup@bench;", 0, nullptr},
    {"character off every scene, the hall too", "RemoveCharacterFromAllScenes", {S("sage")}, true, "", "entries:scenes_hall",
     "sceneobject key@shelf;puppet hero@sp_default;", 0, nullptr},
    {"nobody off every scene", "RemoveCharacterFromAllScenes", {}, false, "", "entries:scenes_yard", "sceneobject cup@bench;puppet sage@bench;", 0, kMissing},
    {"item off the scene shown", "RemoveItemFromScene", {S("key")}, true, "", "calls", "removeitem key;", 0, nullptr},
    {"item off a scene by key", "RemoveItemFromScene", {S("key"), S("key_yard")}, true, "", "calls", "", 0, nullptr},
    {"item off the scene its key names", "RemoveItemFromScene", {S("cup"), S("key_yard")}, true, "", "entries:scenes_yard",
     "sceneobject cup@bench;puppet sage@bench;", 0, nullptr},
    {"item off nothing", "RemoveItemFromScene", {}, false, "", "entries:scenes_hall",
     "sceneobject key@shelf;puppet hero@sp_default;puppet sage@sp_sage;", 0, kMissing},

    // Scene objects.
    {"object to a node", "SetToSceneNode", {S("key"), S("sp_default")}, true, "", "at:key", "50,0,50", 0, nullptr},
    {"object loaded to a node", "SetToSceneNode", {S("cup"), S("sp_default")}, true, "", "at:cup", "50,0,50", 0, nullptr},
    {"object to an unknown node stays", "SetToSceneNode", {S("key"), S("attic")}, true, "", "at:key", "2,1,0", 1, nullptr},
    {"object to a node, three arguments", "SetToSceneNode", {S("key"), S("sp_default"), S("x")}, true, "", "at:key", "2,1,0", 0, nullptr},
    {"object to no node", "SetToSceneNode", {S("key")}, false, "", "at:key", "2,1,0", 0, kMissing},
    {"mask of an object", "SetLightMask", {S("key"), I(6)}, true, "", "objmask:key", "6", 0, nullptr},
    {"mask of a light", "SetLightMask", {S("lamp"), I(12)}, true, "", "light:lamp", "on mask=c cookie=-", 0, nullptr},
    {"mask of a character and a light: the character", "SetLightMask", {S("hero"), I(5)}, true, "", "objmask:hero", "5", 0, nullptr},
    {"mask of a character and a light: the light", "SetLightMask", {S("hero"), I(5)}, true, "", "light:hero", "on mask=5 cookie=-", 0, nullptr},
    {"mask with the top bit", "SetLightMask", {S("lamp"), N(2147483649.0)}, true, "", "light:lamp", "on mask=80000001 cookie=-", 0, nullptr},
    {"mask beyond every bit", "SetLightMask", {S("lamp"), N(1e300)}, true, "", "light:lamp", "on mask=0 cookie=-", 0, nullptr},
    {"mask of an unknown name", "SetLightMask", {S("vase"), I(12)}, true, "", "objmask:key", "ffffffff", 0, nullptr, KeyLitByAll},
    {"mask with three arguments", "SetLightMask", {S("lamp"), I(12), I(1)}, true, "", "light:lamp", "on mask=1 cookie=-", 0, nullptr},
    {"mask given as text", "SetLightMask", {S("lamp"), S("12")}, true, "", "light:lamp", "on mask=0 cookie=-", 1, nullptr},
    {"mask without value", "SetLightMask", {S("lamp")}, false, "", "light:lamp", "on mask=1 cookie=-", 0, kMissing},
    {"add a light's mask", "AddLightMask", {S("key"), S("spot")}, true, "", "objmask:key", "3", 0, nullptr, KeyLitByLampOnly},
    {"add an unknown light's mask", "AddLightMask", {S("key"), S("torch")}, true, "", "objmask:key", "1", 0, nullptr, KeyLitByLampOnly},
    {"add a light's mask to an unknown object", "AddLightMask", {S("vase"), S("spot")}, true, "", "objmask:key", "1", 0, nullptr, KeyLitByLampOnly},
    {"add with three arguments", "AddLightMask", {S("key"), S("spot"), S("x")}, true, "", "objmask:key", "1", 0, nullptr, KeyLitByLampOnly},
    {"add without light", "AddLightMask", {S("key")}, false, "", "objmask:key", "1", 0, kMissing, KeyLitByLampOnly},
    {"remove a light's mask", "RemoveLightMask", {S("key"), S("spot")}, true, "", "objmask:key", "fffffffd", 0, nullptr, KeyLitByAll},
    {"remove an unknown light's mask", "RemoveLightMask", {S("key"), S("torch")}, true, "", "objmask:key", "ffffffff", 0, nullptr, KeyLitByAll},
    {"remove with three arguments", "RemoveLightMask", {S("key"), S("spot"), S("x")}, true, "", "objmask:key", "ffffffff", 0, nullptr, KeyLitByAll},
    {"remove without light", "RemoveLightMask", {S("key")}, false, "", "objmask:key", "ffffffff", 0, kMissing, KeyLitByAll},
    {"visual state of an item", "SetVisualState", {S("key"), S("broken")}, true, "", "state:key", "broken broken", 0, nullptr},
    {"visual state of a character's asset only", "SetVisualState", {S("sage"), S("tired")}, true, "", "state:sage", "tired -", 0, nullptr},
    {"visual state of a patch item", "SetVisualState", {S("lid"), S("open")}, true, "", "patch:p_still", "hidden 10,20", 0, nullptr},
    {"visual state of a patch item's asset", "SetVisualState", {S("lid"), S("open")}, true, "", "state:lid", "open -", 0, nullptr},
    {"visual state with three arguments", "SetVisualState", {S("key"), S("broken"), S("x")}, true, "", "state:key", "default default", 0, nullptr},
    {"visual state without state", "SetVisualState", {S("key")}, false, "", "state:key", "default default", 0, kMissing},
    {"scale an object", "ScaleSceneObject", {S("key"), N(2.5)}, true, "", "scale:key", "2.5,2.5,2.5", 0, nullptr},
    {"scale an unknown object", "ScaleSceneObject", {S("vase"), N(2.5)}, true, "", "scale:key", "1,1,1", 0, nullptr},
    {"scale by nothing", "ScaleSceneObject", {S("key")}, false, "", "scale:key", "1,1,1", 0, kMissing},

    // Patches.
    {"hide a patch", "SetPatchVisible", {S("p_still"), B(false)}, true, "", "patch:p_still", "hidden 10,20", 0, nullptr},
    {"hide an unknown patch", "SetPatchVisible", {S("p_none"), B(false)}, true, "", "patch:p_still", "shown 10,20", 0, nullptr},
    {"hide with a number", "SetPatchVisible", {S("p_still"), I(0)}, true, "", "patch:p_still", "hidden 10,20", 1, nullptr},
    {"hide a patch without flag", "SetPatchVisible", {S("p_still")}, false, "", "patch:p_still", "shown 10,20", 0, kMissing},
    {"patch visibility", "GetPatchVisible", {S("p_still")}, true, "B:true", "patch:p_still", "shown 10,20", 0, nullptr},
    {"unknown patch's visibility", "GetPatchVisible", {S("p_none")}, true, "", "patch:p_still", "shown 10,20", 0, nullptr},
    {"visibility of nothing", "GetPatchVisible", {}, false, "", "patch:p_still", "shown 10,20", 0, kMissing},
    {"move a patch", "SetPatchPosition", {S("p_still"), I(30), N(40.5)}, true, "", "patch:p_still", "shown 30,40.5", 0, nullptr},
    {"move a patch by half", "SetPatchPosition", {S("p_still"), I(30)}, false, "", "patch:p_still", "shown 10,20", 0, kMissing},
    {"start an animation", "StartPatchAnimation", {S("p_anim")}, true, "", "anim:p_anim", "running 0", 0, nullptr},
    {"start a still patch", "StartPatchAnimation", {S("p_still")}, true, "", "patch:p_still", "shown 10,20", 0, nullptr},
    {"start nothing", "StartPatchAnimation", {}, false, "", "anim:p_anim", "still 0", 0, kMissing},
    {"animation time", "SetPatchAnimationTimePosition", {S("p_anim"), N(1.5)}, true, "", "anim:p_anim", "still 1.5", 0, nullptr},
    {"animation time missing", "SetPatchAnimationTimePosition", {S("p_anim")}, false, "", "anim:p_anim", "still 0", 0, kMissing},
    {"stop an animation", "StopPatchAnimation", {S("p_anim")}, true, "", "anim:p_anim", "still 0", 0, nullptr, AnimationRunning},
    {"stop a still patch", "StopPatchAnimation", {S("p_still")}, true, "", "anim:p_anim", "running 0", 0, nullptr, AnimationRunning},
    {"stop nothing", "StopPatchAnimation", {}, false, "", "anim:p_anim", "running 0", 0, kMissing, AnimationRunning},

    // Debugging aids.
    {"debug view", "ToggleDebugView", {}, true, "", "debug", "on shown", 0, nullptr},
    {"node marker", "VisualizeSceneNode", {S("shelf")}, true, "", "marker", "shelf", 0, nullptr},
    {"marker on nothing", "VisualizeSceneNode", {}, false, "", "marker", "none", 0, kMissing},

    // Scene nodes.
    {"node position", "GetSceneNodePosition", {S("moved_child")}, true, "N:12|N:0|N:0", "pos:moved_child", "1,0,0", 0, nullptr},
    {"scene root position", "GetSceneNodePosition", {S("SceneRoot")}, true, "N:0|N:0|N:0", "pos:moved", "10,0,0", 0, nullptr},
    {"unknown node's position", "GetSceneNodePosition", {S("attic")}, true, "N:0|N:0|N:0", "pos:moved", "10,0,0", 0, nullptr},
    {"position of nothing", "GetSceneNodePosition", {}, false, "", "pos:moved", "10,0,0", 0, kMissing},
    {"place a node", "SetSceneNodePosition", {S("plain"), I(4), N(5.5), I(-6)}, true, "", "pos:plain", "4,5.5,-6", 0, nullptr},
    {"place a node under a scaled parent", "SetSceneNodePosition", {S("moved_child"), I(4), I(0), I(0)}, true, "", "world:moved_child", "18,0,0", 0, nullptr},
    {"a placed node reads back under a parent at the origin", "GetSceneNodePosition", {S("plain")}, true, "N:4|N:5.5|N:-6", "pos:plain", "4,5.5,-6", 0, nullptr, PlainPlaced},
    {"a placed node reads back in world space under a moved parent", "GetSceneNodePosition", {S("moved_child")}, true, "N:18|N:0|N:0", "pos:moved_child", "4,0,0", 0, nullptr, ChildPlaced},
    {"place a node by two numbers", "SetSceneNodePosition", {S("plain"), I(4), I(5)}, false, "", "pos:plain", "1,2,3", 0, kMissing},
    {"move a node in world space", "MoveSceneNode", {S("moved_child"), I(1), I(0), I(0), B(false), B(false)}, true, "", "world:moved_child", "13,0,0", 0, nullptr},
    {"move a node in local space", "MoveSceneNode", {S("moved_child"), I(1), I(0), I(0), B(true), B(false)}, true, "", "world:moved_child", "14,0,0", 0, nullptr},
    {"move a node and drop it", "MoveSceneNode", {S("drop"), I(10), I(0), I(0), B(false), B(true)}, true, "", "world:drop", "70,0,60", 0, nullptr},
    {"move a node without drop", "MoveSceneNode", {S("drop"), I(10), I(0), I(0), B(false), B(false)}, true, "", "world:drop", "70,40,60", 0, nullptr},
    {"move a node without flags", "MoveSceneNode", {S("drop"), I(10), I(0), I(0)}, false, "", "world:drop", "60,40,60", 0, kMissing},
    {"turn around world X", "RotateSceneNode", {S("plain"), I(90), I(0), I(0), B(false)}, true, "", "axes:plain", "1,0,0 0,0,1 0,-1,0", 0, nullptr},
    {"turn X then Y in world space", "RotateSceneNode", {S("plain"), I(90), I(90), I(0), B(false)}, true, "", "axes:plain", "0,0,-1 1,0,0 0,-1,0", 0, nullptr},
    {"turn X then Y in local space", "RotateSceneNode", {S("plain"), I(90), I(90), I(0), B(true)}, true, "", "axes:plain", "0,1,0 0,0,1 1,0,0", 0, nullptr},
    {"turn without flag", "RotateSceneNode", {S("plain"), I(90), I(0), I(0)}, false, "", "axes:plain", "1,0,0 0,1,0 0,0,1", 0, kMissing},
    {"hide a node with its children", "SetSceneNodeVisible", {S("_game"), B(false)}, true, "", "visible:ao_box", "hidden", 0, nullptr},
    {"hide a node without flag", "SetSceneNodeVisible", {S("_game")}, false, "", "visible:ao_box", "shown", 0, kMissing},

    // Curtain.
    {"fade to black", "FadeToBlack", {N(2)}, true, "", "curtain", "up fading 2", 0, nullptr},
    {"fade to black without time", "FadeToBlack", {}, false, "", "curtain", "up", 0, kMissing},
    {"fade from black", "FadeFromBlack", {I(3)}, true, "", "curtain", "down fading 3", 0, nullptr, CurtainDown},
    {"fade from black without time", "FadeFromBlack", {}, false, "", "curtain", "down", 0, kMissing, CurtainDown},

    // Lights.
    {"disable a light", "DisableLight", {S("lamp")}, true, "", "light:lamp", "off mask=1 cookie=-", 0, nullptr},
    {"disable an unknown light", "DisableLight", {S("torch")}, true, "", "light:lamp", "on mask=1 cookie=-", 0, nullptr},
    {"disable nothing", "DisableLight", {}, false, "", "light:lamp", "on mask=1 cookie=-", 0, kMissing},
    {"enable a light", "EnableLight", {S("lamp")}, true, "", "light:lamp", "on mask=1 cookie=-", 0, nullptr, LampOff},
    {"enable an unknown light", "EnableLight", {S("torch")}, true, "", "light:lamp", "off mask=1 cookie=-", 0, nullptr, LampOff},
    {"enable nothing", "EnableLight", {}, false, "", "light:lamp", "off mask=1 cookie=-", 0, kMissing, LampOff},
    {"cookie of a spot light", "SetCookieTexture", {S("spot"), S("window.png")}, true, "", "light:spot", "on mask=2 cookie=window.png", 0, nullptr},
    {"no cookie for a point light", "SetCookieTexture", {S("lamp"), S("window.png")}, true, "", "light:lamp", "on mask=1 cookie=-", 0, nullptr},
    {"cookie without texture", "SetCookieTexture", {S("spot")}, false, "", "light:spot", "on mask=2 cookie=-", 0, kMissing},

    // Materials.
    {"swap a material", "SwapMaterial", {S("Test/Old"), S("Test/New")}, true, "", "material:ao_box", "Test/New", 0, nullptr},
    {"swap leaves other materials", "SwapMaterial", {S("Test/Old"), S("Test/New")}, true, "", "material:co_door", "Test/Other", 0, nullptr},
    {"swap to an unknown material", "SwapMaterial", {S("Test/Old"), S("Test/Gone")}, false, "", "material:ao_box", "Test/Old", 0, "Test/Gone"},
    {"swap to nothing", "SwapMaterial", {S("Test/Old")}, false, "", "material:ao_box", "Test/Old", 0, kMissing},

    // Scroll offset and fog.
    {"fog keeps its colour", "SetFogParams", {N(0.5), I(5), I(20)}, true, "", "fog", "3 0.2,0.3,0.4,0.5 0.5 5 20", 0, nullptr},
    {"fog with red alone keeps its colour", "SetFogParams", {N(0.5), I(5), I(20), N(1)}, true, "", "fog", "3 0.2,0.3,0.4,0.5 0.5 5 20", 0, nullptr},
    {"fog with red and green keeps its colour", "SetFogParams", {N(0.5), I(5), I(20), N(1), N(1)}, true, "", "fog", "3 0.2,0.3,0.4,0.5 0.5 5 20", 0, nullptr},
    {"fog with a colour keeps its alpha", "SetFogParams", {N(0.5), I(5), I(20), N(1), N(0.75), I(0)}, true, "", "fog", "3 1,0.75,0,0.5 0.5 5 20", 0, nullptr},
    {"fog without end", "SetFogParams", {N(0.5), I(5)}, false, "", "fog", "3 0.2,0.3,0.4,0.5 0 10 50", 0, kMissing},

    // Interaction.
    {"block interaction", "BlockInteraction", {B(true)}, true, "", "interact", "blocked", 0, nullptr},
    {"unblock interaction", "BlockInteraction", {B(false)}, true, "", "interact", "may", 0, nullptr, Blocked},
    {"block without flag", "BlockInteraction", {}, false, "", "interact", "blocked", 0, kMissing, Blocked},

    // Ids the receiver does not have.
    {"unknown command", "ChangeScene", {S("scenes_yard")}, false, "", "asset:hero", "scenes_hall default", 0, nullptr},
    {"commands are case sensitive", "gotoscene", {S("scenes_yard")}, false, "", "asset:hero", "scenes_hall default", 0, nullptr},
};
// clang-format on

std::string Show(const cl_Argument& argument)
{
    // Ints and doubles are both shown as N, so a row states the value and not which number type
    // the command chose. A type without a case prints "?", which no row expects.
    switch (argument.GetType()) {
    case cl_Argument::TYPE_BOOL:
        return argument.GetBool() ? "B:true" : "B:false";
    case cl_Argument::TYPE_DOUBLE:
    case cl_Argument::TYPE_INT:
        return "N:" + Number(argument.GetDouble());
    case cl_Argument::TYPE_STRING:
        return "S:" + argument.GetString();
    default:
        return "?";
    }
}

// Builds the command just as the row lists its arguments, including wrong types and wrong counts,
// since these are what many rows are about.
cl_Command MakeCommand(const char* id, const std::vector<st_Arg>& args)
{
    cl_Command command(id);
    for (const st_Arg& arg : args) {
        // Asked for with index -1 once per entry, so each entry of the row fills an argument of
        // its own and the order is kept.
        cl_Argument* in = command.GetInArg(-1);
        switch (arg.type) {
        case 'S':
            in->SetString(arg.text);
            break;
        case 'N':
            in->SetDouble(arg.number);
            break;
        case 'I':
            in->SetInt(int(arg.number));
            break;
        // Covers B, the one remaining type, where any number but zero is true.
        default:
            in->SetBool(arg.number != 0.0);
            break;
        }
    }
    return command;
}

void Run(SceneCommandWorld& world, const char* id, const std::vector<st_Arg>& args)
{
    cl_Command command = MakeCommand(id, args);
    // A hook that fails would make the row's result meaningless, so the failure is reported with
    // the command's id.
    EXPECT_TRUE(world.scenes.ExecuteCmd(&command)) << id;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// st_Row. Without it a failing row would be printed as raw bytes.
void PrintTo(const st_Row& row, std::ostream* os) { *os << row.what; }

class SceneManagerCommandTest : public ::testing::TestWithParam<st_Row> {};

// Checks one row from all sides: the return value, the out-arguments, the effect on the world and
// the lines written to the log.
TEST_P(SceneManagerCommandTest, RunsAsTabled)
{
    const st_Row& row = GetParam();
    // Every row gets a world of its own, so rows do not influence each other and can run alone or
    // in any order.
    SceneCommandWorld world;
    if (row.before)
        row.before(world);
    // Counted after the hook has run, so that neither loading the world nor the hook adds to the
    // numbers of the command under test.
    const int errorsBefore = world.pools.log.Errors();
    const int warningsBefore = world.pools.log.Count(LOGTYPE_WARNING);

    cl_Command command = MakeCommand(row.id, row.args);
    EXPECT_EQ(world.scenes.ExecuteCmd(&command), row.result);
    std::string out;
    // Joins the out-arguments with bars, for example "N:12|N:0|N:0" for a position. Without
    // out-arguments the text stays empty.
    for (int i = 0; i < command.GetOutArgs().GetCount(); ++i)
        out += (i ? "|" : "") + Show(*command.GetOutArg(i));
    EXPECT_EQ(out, row.out);
    EXPECT_EQ(world.Probe(row.probe), row.effect);
    EXPECT_EQ(world.pools.log.Count(LOGTYPE_WARNING) - warningsBefore, row.warnings) << world.pools.log.All();
    if (row.error) {
        // Exactly one new error is allowed, so a command that complains twice fails. The next
        // check counts the expected text over the whole log and not from the baseline, so that
        // text must not have been logged earlier either.
        EXPECT_EQ(world.pools.log.Errors() - errorsBefore, 1) << world.pools.log.All();
        EXPECT_EQ(world.pools.log.Count(row.error), 1) << world.pools.log.All();
    } else {
        EXPECT_EQ(world.pools.log.Errors() - errorsBefore, 0) << world.pools.log.All();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SceneManagerCommandTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<st_Row>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes an underscore. The index keeps names unique
                             // even if two descriptions turn out alike: "backdrop without name",
                             // the third row, becomes "backdrop_without_name_2". The cast is
                             // needed because isalnum is undefined for negative values.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

TEST(SceneManagerCommands, ScrollOffsetIsTheActiveBackdropsProjectionShift)
{
    SceneCommandWorld world;
    cl_Backdrop* backdrop = world.scene.GetCurrentBackdrop();
    ASSERT_NE(backdrop, nullptr);
    // Looking away from the middle gives the backdrop a shift in both directions. The two
    // assertions after it make sure of that, because a shift of 0 could not be told from the 0
    // that the command answers when no scene is shown.
    backdrop->LookAt(Ogre::Vector3(3, 1, 0));
    ASSERT_NE(backdrop->GetShiftX(), 0.0f);
    ASSERT_NE(backdrop->GetShiftY(), 0.0f);
    cl_Command offset("GetScrollOffset");
    EXPECT_TRUE(world.scenes.ExecuteCmd(&offset));
    ASSERT_EQ(offset.GetOutArgs().GetCount(), 2);
    // The argument holds a double and the backdrop a float, so the value is narrowed before the
    // two are compared with a small tolerance.
    EXPECT_FLOAT_EQ(float(offset.GetOutArg(0)->GetDouble()), backdrop->GetShiftX());
    EXPECT_FLOAT_EQ(float(offset.GetOutArg(1)->GetDouble()), backdrop->GetShiftY());
}

// Without a scene shown the scene's commands find nothing and change nothing; the position and
// the scroll offset read 0 and a patch's visibility gives no answer.
TEST(SceneManagerCommands, WithoutASceneShownNothingIsFound)
{
    SceneCommandWorld world;
    // Only the scene manager loses the hall here. Its nodes, lights and patches are still loaded,
    // so the probes below can show that no command reached them.
    world.scenes.SetCurrentScene(nullptr);
    const int errorsBefore = world.pools.log.Errors();
    struct st_Case {
        const char* id;
        std::vector<st_Arg> args;
        const char* out;
    };
    // Each command gets arguments that would work with the hall shown, so the missing scene is the
    // only reason for having no effect. The node "moved" for example exists at 10,0,0, and still
    // its position must read 0,0,0.
    const st_Case cases[] = {
        {"ActivateBackdrop", {S("side")}, ""},
        {"GetPatchVisible", {S("p_still")}, ""},
        {"SetPatchVisible", {S("p_still"), B(false)}, ""},
        {"StartPatchAnimation", {S("p_anim")}, ""},
        {"ToggleDebugView", {}, ""},
        {"VisualizeSceneNode", {S("shelf")}, ""},
        {"GetSceneNodePosition", {S("moved")}, "N:0|N:0|N:0"},
        {"SetSceneNodePosition", {S("moved"), I(1), I(1), I(1)}, ""},
        {"MoveSceneNode", {S("moved"), I(1), I(1), I(1), B(false), B(true)}, ""},
        {"RotateSceneNode", {S("moved"), I(90), I(0), I(0), B(false)}, ""},
        {"SetSceneNodeVisible", {S("_game"), B(false)}, ""},
        {"DisableLight", {S("lamp")}, ""},
        {"SetLightMask", {S("lamp"), I(8)}, ""},
        {"SetCookieTexture", {S("spot"), S("window.png")}, ""},
        {"GetScrollOffset", {}, "N:0|N:0"},
    };
    for (const st_Case& c : cases) {
        cl_Command command = MakeCommand(c.id, c.args);
        // Finding nothing is not a failure: every one of these commands must still return true.
        EXPECT_TRUE(world.scenes.ExecuteCmd(&command)) << c.id;
        std::string out;
        for (int i = 0; i < command.GetOutArgs().GetCount(); ++i)
            out += (i ? "|" : "") + Show(*command.GetOutArg(i));
        EXPECT_EQ(out, c.out) << c.id;
    }
    // From here on each check undoes the doubt about one or more of the commands above: the
    // backdrop was not switched to "side" and the debug view was not turned on.
    EXPECT_EQ(world.scene.GetBackdropName(), "default");
    EXPECT_FALSE(world.scene.IsDebugView());
    EXPECT_EQ(world.Probe("patch:p_still"), "shown 10,20");
    EXPECT_EQ(world.Probe("anim:p_anim"), "still 0");
    // Placing the node at 1,1,1 or moving it by 1,1,1 with a drop would both have changed this
    // position; the axes checked next would show the turn by 90 degrees.
    EXPECT_EQ(world.Probe("world:moved"), "10,0,0");
    EXPECT_EQ(world.Probe("axes:moved"), "1,0,0 0,1,0 0,0,1");
    EXPECT_EQ(world.Probe("visible:ao_box"), "shown");
    // One text covers two commands: DisableLight would have made it "off", and SetLightMask would
    // have changed the mask from 1 to 8. The spot's line after it covers the cookie.
    EXPECT_EQ(world.Probe("light:lamp"), "on mask=1 cookie=-");
    EXPECT_EQ(world.Probe("light:spot"), "on mask=2 cookie=-");
    EXPECT_EQ(world.Probe("marker"), "none");
    // Compared with the count taken after the scene was detached, so the commands must stay silent
    // about errors. Warnings are not checked here.
    EXPECT_EQ(world.pools.log.Errors(), errorsBefore) << world.pools.log.All();
}

} // namespace
