#pragma once
#include <map>
#include <string>
#include "common/ValueSource.h"

namespace Ogre {
class SceneManager;
}
class TiXmlElement;
class cl_Argument;

// A switchable thing a scene carries (particles, compositors, ...), owned by the
// effect manager under its id.
class cl_BaseEffect {
public:
    cl_BaseEffect(const std::string& type, const std::string& id);
    virtual ~cl_BaseEffect();
    cl_BaseEffect(const cl_BaseEffect&) = delete;
    cl_BaseEffect& operator=(const cl_BaseEffect&) = delete;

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
    // Drops the bindings of a source that is deleted (or replaced) before the effect.
    struct st_SourceWatch : IFloatSourceListener {
        explicit st_SourceWatch(cl_BaseEffect& effect) : effect(effect) {}
        void ValueChanged(cl_FloatSource*, float, float) override {}
        void FloatSourceDeleted(cl_FloatSource* source) override;
        cl_BaseEffect& effect;
    };
    bool IsBound(const cl_FloatSource* source) const;

    std::string m_Id;
    std::string m_Type;
    // Parameter name to the source driving it; the value-source manager owns them.
    std::map<std::string, cl_FloatSource*> m_Sources;
    st_SourceWatch m_SourceWatch{*this};
};
