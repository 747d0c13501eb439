#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/puppet/cl_PuppetControl.h"

// A puppet that owns its controls by name and decides once per frame which of them may
// hold it: urgent requests displace conflicting holders, the rest wait.
class cl_ControlledPuppet : public cl_Puppet {
public:
    explicit cl_ControlledPuppet(Ogre::SceneManager* sceneManager);
    ~cl_ControlledPuppet() override;

    void Update(float dt) override;
    bool FromXml(TiXmlElement* element) override;
    void SetActive(bool active) override;
    bool Unload() override;

    bool AddControl(const std::string& name, std::unique_ptr<cl_PuppetControl>&& control);  // takes it only on success
    cl_PuppetControl* GetControl(const std::string& name) const;
    std::string GetControlName(const cl_PuppetControl* control) const;
    void GetControlNameList(std::list<std::string>& names) const;
    bool RemoveControl(const std::string& name);
    bool RemoveControl(cl_PuppetControl* control);
    bool RemoveAllControls();
    void ResetControls();

    void AddActivationRequest(const ActivationRequest& request);
    void HandleRequest(const ActivationRequest& request);
    void UpdateActivationRequests();
    void UpdateControls(float dt);
    void RemoveGrantedRequest(const cl_PuppetControl* control);

    const std::vector<ActivationRequest>& GetPendingRequests() const { return m_Pending; }
    const std::vector<ActivationRequest>& GetGrantedRequests() const { return m_Granted; }

private:
    void RemovePendingRequests(const cl_PuppetControl* control);

    std::map<std::string, std::unique_ptr<cl_PuppetControl>> m_Controls;
    std::vector<ActivationRequest> m_Pending;
    std::vector<ActivationRequest> m_Granted;
    std::vector<ActivationRequest> m_Handling;  // reused by UpdateActivationRequests
};
