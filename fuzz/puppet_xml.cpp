// Puppet elements and visual states come from data files: any XML must assemble into a
// puppet (or none), run a few frames with every node weighted, unload, and read again as
// visual states, without crashing. Uses the demo hero's files beside the fuzzer when built.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"
#include "support/st_FuzzOgre.h"

namespace {

st_FuzzOgre& SharedOgre()
{
    static st_FuzzOgre ogre("fuzz_puppet_xml.log", "FuzzPuppet", "FuzzGroup");
    return ogre;
}

// Every node of the subtree at full weight, with a short fade on every other one.
void OpenAll(cl_PuppetAnimWeight* node, int& n)
{
    node->SetWeight(1.0f, (n++ % 2) ? 0.05f : 0.0f);
    for (int i = 0; i < node->GetChildCount(); ++i)
        OpenAll(node->GetChild(i), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    st_FuzzOgre& ogre = SharedOgre();
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    if (!ParseXml(document, text, "fuzz input", TIXML_DEFAULT_ENCODING, false) || !document.RootElement())
        return 0;
    TiXmlElement* root = document.RootElement();
    {
        cl_Puppet puppet(ogre.scene);
        ogre.scene->getSceneNode("_game")->addChild(puppet.GetSceneNode());
        puppet.SetFallbackEnabled(true);
        for (int pass = 0; pass < 2; ++pass) {
            puppet.FromXml(root);
            std::list<std::string> names;
            int n = 0;
            if (TiXmlElement* anims = root->FirstChildElement("animations"))
                for (TiXmlElement* w = anims->FirstChildElement("weight"); w; w = w->NextSiblingElement("weight"))
                    if (const char* name = w->Attribute("name"))
                        if (cl_PuppetAnimWeight* node = puppet.ResolveAnimPath(name)) {
                            OpenAll(node, n);
                            puppet.SetFallbackAnimation(node, -1.0f);
                        }
            if (TiXmlElement* poses = root->FirstChildElement("poses"))
                for (TiXmlElement* p = poses->FirstChildElement("pose"); p; p = p->NextSiblingElement("pose"))
                    if (const char* name = p->Attribute("name"))
                        if (cl_PuppetPose* pose = puppet.GetPose(name))
                            pose->SetWeight(0.5f, 0.1f);
            for (float dt : {0.0f, 0.03f, 0.4f, 1.7f, 0.03f})
                puppet.Update(dt);
            TiXmlElement dump("dump");
            puppet.CurrentStateToXml(&dump);
            puppet.AddAnimationsToList(&dump);
            puppet.Unload();
        }
    }
    cl_VisualStateHolder holder;
    holder.LoadVisualStatesFromXml(root);
    for (TiXmlElement* vs = root->FirstChildElement("visualstate"); vs; vs = vs->NextSiblingElement("visualstate"))
        if (const char* name = vs->Attribute("name"))
            holder.SetVisualState(name);
    return 0;
}
