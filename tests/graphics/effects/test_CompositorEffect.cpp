// A compositor effect goes on the viewport that shows its scene at the time it loads. The
// application makes its viewport anew whenever a full-screen view (the loading screen of a
// chapter load, a movie) comes and goes, so the viewport the scene was last rendered to may be
// gone by then.
#include <gtest/gtest.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <tinyxml.h>
#include "graphics/effects/EffectsTestScene.h"
#include "graphics/effects/cl_CompositorEffect.h"
#include "support/GLTestWorld.h"

TEST(CompositorEffect, GoesOnTheViewportThatShowsTheSceneNow)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    GLTestWorld world(false);
    effects_scene::AddEffectResources(*world.root);
    Ogre::SceneManager* scene = world.CreateScene("game");
    Ogre::Camera* camera = scene->getCamera("loadingscreencam");
    world.root->renderOneFrame();
    // A full-screen view came and went.
    world.window->removeAllViewports();
    Ogre::Viewport* shown = world.window->addViewport(camera);

    TiXmlDocument doc;
    doc.Parse("<effect id='memory' type='compositor'><template>Ruvo/Sepia</template></effect>");
    {
        cl_CompositorEffect effect("memory");
        effect.LoadFromXml(doc.RootElement(), scene);
        Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
        ASSERT_TRUE(compositors.hasCompositorChain(shown));
        EXPECT_NE(nullptr, compositors.getCompositorChain(shown)->getCompositor("Ruvo/Sepia"));
        world.root->renderOneFrame();
    }
    world.DestroyScene(scene);
}
