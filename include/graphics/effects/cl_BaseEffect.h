#pragma once
#include <map>
#include <string>

namespace Ogre {
class SceneManager;
}
class TiXmlElement;
class cl_Argument;
class cl_FloatSource;

// A switchable thing a scene carries (particles, compositors, ...), owned by the
// effect manager under its id.
class cl_BaseEffect {
public:
    cl_BaseEffect(const std::string& type, const std::string& id);
    virtual ~cl_BaseEffect();

    virtual void SetParameter(const std::string& name, const cl_Argument* value);
    virtual void SetParameter(const std::string& name, float value);
    virtual void Update(float dt) {}
    virtual void NotifyLeavingSceneSoon(float seconds) {}
    virtual void LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager);
    // Releases every OGRE object the effect made; safe to call twice.
    virtual void Unload() = 0;
    virtual void AddSource(const std::string& parameter, cl_FloatSource* source);
    virtual void AddSource(const std::string& parameter, const std::string& sourceName);
    virtual void OnSetActive(bool active) = 0;

    // Acts only on a change: stores the state, then OnSetActive.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    const std::string& GetType() const { return m_Type; }
    const std::string& GetId() const { return m_Id; }

protected:
    const std::map<std::string, cl_FloatSource*>& GetSources() const { return m_Sources; }

    bool m_Active = true;

private:
    std::string m_Id;
    std::string m_Type;
    // Parameter name to the source driving it; the value-source manager owns them.
    std::map<std::string, cl_FloatSource*> m_Sources;
};
