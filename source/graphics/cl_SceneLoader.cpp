/*
 * Keeps the state of a scene load and decides which named parts suit the quality level.
 * PrepareLoad sets the level and the scene, loadQualityMap fills the table of allowed ranges, and
 * the checks combine the two, so both have to run before a check means anything.
 */
#include "graphics/cl_SceneLoader.h"
#include <OgreLight.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/cl_Scene.h"

void cl_SceneLoader::PrepareLoad(cl_Scene* scene, int qualityLevel)
{
    m_QualityLevel = qualityLevel;
    m_Scene = scene;
    m_DepthShadowTechnique = false;
    m_DepthShadowTechniqueEx = false;
    m_ShadowTextureSize = 0;
    m_ShadowTextureCount = 0;
    m_NextLightBit = 1;
    m_LayoutSource.clear();
    m_OpenIncludes.clear();
}

// ---- Quality ----

void cl_SceneLoader::loadQualityMap(TiXmlElement* element)
{
    m_QualityRequirements.clear();
    if (!element)
        return;
    for (TiXmlElement* constraint = element->FirstChildElement("constraint"); constraint;
         constraint = constraint->NextSiblingElement("constraint")) {
        const char* name = constraint->Attribute("name");
        if (!name)
            continue;
        st_QualityRequirement requirement;
        // TinyXML leaves the target alone when the attribute is missing, so an absent bound keeps
        // its default.
        constraint->QueryIntAttribute("min", &requirement.min);
        constraint->QueryIntAttribute("max", &requirement.max);
        m_QualityRequirements[name] = requirement;
    }
}

bool cl_SceneLoader::HasQualityReq(const std::string& name) const
{
    return m_QualityRequirements.count(name) != 0;
}

// Both bounds are inclusive: min 1 and max 2 accept levels 1 and 2. A name without an entry
// passes.
bool cl_SceneLoader::CheckQualityReq(const std::string& name) const
{
    const auto it = m_QualityRequirements.find(name);
    if (it == m_QualityRequirements.end())
        return true;
    return it->second.min <= m_QualityLevel && m_QualityLevel <= it->second.max;
}

bool cl_SceneLoader::CheckLightQualityReq(TiXmlElement* light, bool shadowLight) const
{
    if (!light || light->ValueStr() != "light")
        return true;
    const char* name = light->Attribute("name");
    if (!name)
        return true;
    // An explicit entry overrides the general rules below: level 0 drops shadow lights, level 1
    // admits one, and higher levels take them all.
    if (HasQualityReq(name))
        return CheckQualityReq(name);
    if (m_QualityLevel == 0)
        return !shadowLight;
    if (m_QualityLevel == 1) {
        if (!shadowLight)
            return true;
        // The first shadow light of the scene wins.
        if (m_Scene)
            for (Ogre::Light* existing : m_Scene->GetLights())
                if (existing && existing->getCastShadows())
                    return false;
        return true;
    }
    return true;
}
