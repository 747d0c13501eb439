#pragma once
#include <list>
#include <string>
#include "assets/IGameComponentListener.h"
#include "assets/IPartyListener.h"

namespace Ogre {
class Overlay;
class OverlayContainer;
class OverlayElement;
}

// The party portraits at the top left: one per member in party order, the current player
// character's in its "_active" image, the one under the mouse in its "_selected" image. The
// row shows only while the party has two or more members.
class cl_PartyGui : public IPartyListener, public IGameComponentListener {
public:
    struct st_PartyMember {
        std::string id;
        std::string tag;
        Ogre::OverlayElement* element = nullptr;
        bool active = false;    // the current character
        bool selected = false;  // under the mouse
    };

    cl_PartyGui() = default;
    virtual ~cl_PartyGui();
    cl_PartyGui(const cl_PartyGui&) = delete;
    cl_PartyGui& operator=(const cl_PartyGui&) = delete;

    void Init(Ogre::Overlay* overlay);
    void DeInit();

    void SetPosition(float x, float y);
    void SetDimensions(float width, float height);
    // A party of fewer than two members counts as a request to hide.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    void AddMember(const std::string& id);
    void RemoveMember(const std::string& id);
    void Clear();
    void Rebuild();
    // The portrait's material, made in "GAMEDATA" from "<name>.tga" when the data has none.
    std::string GetMaterialName(const std::string& id, const std::string& tag, bool active, bool selected);
    // The id of the portrait under the point (it becomes the selected one); "" when none or
    // while the row is hidden.
    std::string Pick(float x, float y);
    void ReOrder();
    void Update(float) {}

    const std::list<st_PartyMember>& GetMembers() const { return m_Members; }
    const std::string& GetCurrentCharacter() const { return m_CurrentCharacter; }
    Ogre::OverlayContainer* GetContainer() const { return m_Container; }

    // ---- IPartyListener ----
    void PartyMemberAdded(const std::string& characterId) override;
    void PartyMemberRemoved(const std::string& characterId) override;
    void PartyChanged() override;
    // ---- IGameComponentListener ----
    void MouseOverItemChanged(cl_ItemAsset*) override {}
    void HandItemChanged(cl_ItemAsset*) override {}
    void CurrentCharacterChanged(const std::string& characterId) override;

private:
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayContainer* m_Container = nullptr;
    std::list<st_PartyMember> m_Members;
    std::string m_CurrentCharacter;
    bool m_Active = true;
    float m_Left = 0.0f, m_Top = 0.0f;
    float m_Width = 1.0f, m_Height = 1.0f;
    unsigned m_PortraitSerial = 0;
};
