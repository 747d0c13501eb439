#pragma once
#include <map>
#include <memory>
#include <string>
#include "graphics/visualstates/IVisualStateElement.h"

class TiXmlElement;

// Named looks of one owner: a multimap from state name to owned elements. Setting a state
// runs its elements in the order they were added; the name "" means "default".
class cl_VisualStateHolder {
public:
    cl_VisualStateHolder() = default;
    virtual ~cl_VisualStateHolder();
    cl_VisualStateHolder(const cl_VisualStateHolder&) = delete;
    cl_VisualStateHolder& operator=(const cl_VisualStateHolder&) = delete;

    virtual void SetVisualState(const std::string& name);
    virtual void AddVisualStatesToList(TiXmlElement* element);

    const std::string& GetVisualState() const { return m_CurrentVisualState; }
    void ActivateElements();
    void DeactivateElements();
    void AddVisualStateElement(const std::string& state, std::unique_ptr<IVisualStateElement> element);
    void ClearVisualStateElements();
    void RemoveVisualStateElements(const std::string& state) { m_Elements.erase(state); }
    void LoadVisualStatesFromXml(TiXmlElement* element);
    void CurrentStateToXml(TiXmlElement* element);
    size_t GetElementCount(const std::string& state) const { return m_Elements.count(state); }

private:
    std::string m_CurrentVisualState;
    std::multimap<std::string, std::unique_ptr<IVisualStateElement>> m_Elements;
};
