#pragma once
#include <string>
#include "graphics/puppet/cl_PuppetAnimation.h"

// An animation of a slave entity; while it plays inside its show window it places the slave.
class cl_PuppetSlaveAnimation : public cl_PuppetAnimation {
public:
    cl_PuppetSlaveAnimation(cl_Puppet* puppet, cl_PuppetAnimWeight* node, const std::string& slaveId);

    bool FromXml(TiXmlElement* element) override;
    void Update(float dt) override;
    void SetTime(float t) override;
    bool SetAnimation(const std::string& name) override;
    void Activate() override;

    void UpdatePlacing(float time);
    const std::string& GetSlaveId() const { return m_SlaveId; }
    float GetFixedTime() const { return m_FixedTime; }
    void SetFixedTime(float t) { m_FixedTime = t; }

private:
    std::string m_SlaveId;
    std::string m_Position;
    bool m_StoreStartPosition = false;
    float m_FixedTime = -1.0f;
    float m_ShowTime = 0.0f;
    float m_HideTime = -1.0f;
};
