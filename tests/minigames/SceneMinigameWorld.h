#pragma once
// The world the scene minigames play in without a window: a chapter whose scene pool holds the
// test's scenes, the real scene manager with its curtain over a headless OGRE scene, a stand-in
// scene loader of the test's own and a HUD that does nothing.
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "common/Seam.h"
#include "common/XmlParse.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/IIngameHud.h"
#include "graphics/sceneloading/ISceneLoaderSteps.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "minigames/cl_MinigameManager.h"
#include "pools/PoolsTestSupport.h"
#include "support/HeadlessOgre.h"

class cl_QuietHud : public IIngameHud {
public:
    void SetBusy(bool) override {}
    void Reset() override {}
    void SetMouseOverText(const std::string&) override {}
    void RemoveSpokenTexts() override {}
};

// The asset id a scene was read for ("assetref" of its description), "?" for none.
inline std::string SceneId(cl_Scene* scene)
{
    TiXmlElement* description = scene ? scene->GetSceneDescription() : nullptr;
    const char* id = description ? description->Attribute("assetref") : nullptr;
    return id ? id : "?";
}

class SceneMinigameWorld : public ::testing::Test {
protected:
    // Puts a scene asset for each description into the chapter, starts a game, reads the
    // descriptions into the scene manager, gives it the loader and loads the first scene, with
    // the curtain up again. Call from SetUp with ASSERT_NO_FATAL_FAILURE.
    void SetUpScenes(ISceneLoaderSteps& loader, const std::vector<std::string>& descriptions)
    {
        std::vector<TiXmlDocument> documents(descriptions.size());
        std::string pool = "<assetpool>";
        for (size_t i = 0; i < descriptions.size(); ++i) {
            ASSERT_TRUE(ParseXml(documents[i], descriptions[i], "scene"));
            pool += std::string("<asset id=\"") + documents[i].RootElement()->Attribute("assetref") + "\"/>";
        }
        pools.WriteChapter("scenes.xml", pool + "</assetpool>");
        pools.LoadChapter();
        ASSERT_TRUE(pools.StartGame("<gamestate/>"));
        Ogre::Root& root = cl_HeadlessOgre::Shared().Root();
        ogreScene = root.createSceneManager();
        camera = ogreScene->createCamera("LocationCam");
        ogreScene->getRootSceneNode()->createChildSceneNode("_game");
        for (TiXmlDocument& document : documents)
            scenes->LoadFromXml(document.RootElement(), "chapter", false);
        scenes->SetLoaderSteps(&loader);
        scenes->Init(ogreScene, camera);
        ASSERT_TRUE(scenes->GetCurtain());
        scenes->LoadScene(documents.front().RootElement()->Attribute("assetref"), "default", false);
        RunCurtain();
    }
    void TearDown() override
    {
        manager.reset();
        scenes.reset();
        if (ogreScene)
            cl_HeadlessOgre::Shared().Root().destroySceneManager(ogreScene);
    }
    void RunCurtain()
    {
        for (int i = 0; i < 100 && scenes->GetCurtain()->IsFading(); ++i)
            scenes->GetCurtain()->Update(0.1f);
    }

    PoolsWorld pools;
    cl_QuietHud hud;
    cl_SeamGuard<IIngameHud> hudGuard{&hud};
    Ogre::SceneManager* ogreScene = nullptr;
    Ogre::Camera* camera = nullptr;
    std::unique_ptr<cl_SceneManager> scenes = std::make_unique<cl_SceneManager>();
    std::unique_ptr<cl_MinigameManager> manager = std::make_unique<cl_MinigameManager>();
};
