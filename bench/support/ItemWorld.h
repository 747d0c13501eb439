// 200 demo items loaded and placed, for the benchmarks of a frame's item work.
#pragma once
#include <string>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/XmlParse.h"
#include "graphics/items/cl_ItemManager.h"

constexpr int kItems = 200;

// 200 placed 3D items on the "shelf" node (beside a "table" node), every fourth one shown
// under two alias ids.
class cl_ItemWorld {
public:
    explicit cl_ItemWorld(Ogre::SceneManager* scene)
    {
        Ogre::SceneNode* game = scene->getSceneNode("_game");
        game->createChildSceneNode("shelf", Ogre::Vector3(1, 0, 0));
        game->createChildSceneNode("table", Ogre::Vector3(2, 0, 0));
        m_Manager.Init(scene);
        for (int i = 0; i < kItems; ++i) {
            const std::string id = string_format("item%03d", i);
            std::string xml = "<item assetref='" + id + "' pickable='true'><puppet><submeshes>"
                              "<submesh name='body' meshfile='hero_body.mesh'/></submeshes></puppet>";
            if (i % 4 == 0)
                xml += "<alias><a>" + id + "_a</a><a>" + id + "_b</a></alias>";
            xml += "</item>";
            TiXmlDocument doc;
            ParseXml(doc, xml, "bench item");
            m_Manager.LoadFromXml(doc.RootElement(), "GAMEDATA", false);
            m_Manager.AddItem(i % 4 == 0 ? id + "_b" : id, "shelf");
        }
        m_Manager.Update(0.0f);
    }
    cl_ItemManager& Manager() { return m_Manager; }

private:
    cl_ItemManager m_Manager;
};

