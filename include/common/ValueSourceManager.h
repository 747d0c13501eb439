#pragma once
#include <map>
#include <memory>
#include <string>
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"
#include "common/ValueSource.h"

class TiXmlElement;

// Owner of the named float signals that animate scenes; advances them in the clock group
// "default" and answers the receiver "valuemanager".
class cl_ValueSourceManager : public ISingleton<cl_ValueSourceManager>, public IGameTimeListener, public ICommandReceiver {
public:
    cl_ValueSourceManager();
    virtual ~cl_ValueSourceManager();

    void Update(float dt) override;
    bool ExecuteCmd(cl_Command* command) override;

    // Takes the source; one already registered under the name is deleted first.
    void AddFloatSource(const std::string& name, std::unique_ptr<cl_FloatSource> source);
    cl_FloatSource* GetFloatSource(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    void Delete(const std::string& name);
    void Delete(cl_FloatSource* source);
    void DeleteAll();
    size_t GetCount() const { return m_Sources.size(); }

    // Creates the sources of a "valuesources" element, in document order.
    bool LoadFromXml(TiXmlElement* element);
    // Deletes the sources named by the element's "float" children.
    bool RemoveByXml(TiXmlElement* element);

    // Noise sources made from XML draw their random numbers here (tests seed it).
    void SetRandomFunction(RandomFunction random) { m_Random = std::move(random); }

private:
    std::unique_ptr<cl_FloatSource> CreateFromXml(TiXmlElement* floatElement, const std::string& name,
                                                  const std::string& type);
    std::unique_ptr<cl_FloatSource> CreateOperator(TiXmlElement* params);

    std::map<std::string, std::unique_ptr<cl_FloatSource>> m_Sources;
    RandomFunction m_Random;
};
