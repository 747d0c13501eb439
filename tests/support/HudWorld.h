/*
 * Lets a test drive the real HUD from both ends. HudWorld brings up the GL window, scripts, config
 * and the hub before it starts the GUI system, which needs them in place. A test then changes the
 * hub's public fields for what the HUD polls, or calls methods such as GiveItem and JoinParty,
 * which also notify the registered listeners. cl_FakeMinigame is not part of HudWorld, so a test
 * that wants a running minigame creates one itself.
 */
#pragma once
// The GUI system with its HUD on a GL root (Xvfb) with the overlay system and the bundle's
// interface data (fonts, materials, textures): overlay elements place themselves only with a
// render system. The script system answers the difficulty and the preferences are at hand.
// Stand-ins for the game components and the running minigame.
#include <algorithm>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include "GUI/IMinigameInput.h"
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "assets/IDialogSystemListener.h"
#include "assets/IGameComponentListener.h"
#include "assets/IGameComponentsHub.h"
#include "assets/IInventoryListener.h"
#include "assets/IPartyListener.h"
#include "common/ScriptSystem.h"
#include "common/cl_Config.h"
#include "graphics/scene/cl_Scene.h"
#include "support/GLTestWorld.h"

class cl_HudHub : public IGameComponentsHub {
public:
    // The seam is given this very object, so the hub has to outlive whatever reaches it that way;
    // HudWorld declares it before gui for that reason.
    cl_HudHub() { cl_Seam<IGameComponentsHub>::Install(this); }
    ~cl_HudHub() { cl_Seam<IGameComponentsHub>::Uninstall(this); }
    cl_Character* GetAvatar() const override { return nullptr; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string& id) const override
    {
        // An unknown id gives an empty tag, and find() leaves the map unchanged where operator[]
        // would add an entry.
        auto it = itemTags.find(id);
        return it == itemTags.end() ? "" : it->second;
    }
    bool MayInteract() const override { return mayInteract; }
    bool IsDialogActive() const override { return dialogActive; }
    void AddListener(IGameComponentListener* l) override { listeners.push_back(l); }
    void RemoveListener(IGameComponentListener* l) override { Erase(listeners, l); }

    // The panels' side.
    void AddDialogListener(IDialogSystemListener* l) override { dialogListeners.push_back(l); }
    void RemoveDialogListener(IDialogSystemListener* l) override { Erase(dialogListeners, l); }
    void GetChoiceStrings(std::list<std::string>& strings) const override
    {
        // Appends without clearing, so entries already in the caller's list stay in front.
        strings.insert(strings.end(), choices.begin(), choices.end());
    }
    bool IsSequenceActive() const override { return sequenceActive; }
    // Derived from sequenceActive, so the two answers cannot contradict each other.
    bool SequencesAllowInteraction() const override { return !sequenceActive; }
    void AddInventoryListener(IInventoryListener* l) override { inventoryListeners.push_back(l); }
    void RemoveInventoryListener(IInventoryListener* l) override { Erase(inventoryListeners, l); }
    void GetInventoryItems(std::list<std::string>& out) const override { out.insert(out.end(), items.begin(), items.end()); }
    void AddPartyListener(IPartyListener* l) override { partyListeners.push_back(l); }
    void RemovePartyListener(IPartyListener* l) override { Erase(partyListeners, l); }
    void GetPartyMembers(std::list<std::string>& out) const override { out.insert(out.end(), party.begin(), party.end()); }
    std::string GetPartyMemberTag(const std::string& id) const override
    {
        auto it = partyTags.find(id);
        return it == partyTags.end() ? "" : it->second;
    }

    // Changes as the game components would make and report them.
    void GiveItem(const std::string& id, bool currentCharacter = true)
    {
        // An item for another character is announced but not stored: GiveItem("key", false) leaves
        // items as it was and still calls InventoryItemAdded("key", false).
        if (currentCharacter)
            items.push_back(id);
        // Runs after the item is stored, so a listener that asks for the inventory during the call
        // already sees it. The loop walks the live vector, so a listener must not register or
        // unregister from inside the callback.
        for (IInventoryListener* l : inventoryListeners)
            l->InventoryItemAdded(id, currentCharacter);
    }
    void JoinParty(const std::string& id)
    {
        // Duplicates are not filtered: joining twice lists the member twice and notifies twice.
        party.push_back(id);
        for (IPartyListener* l : partyListeners)
            l->PartyMemberAdded(id);
    }
    // Keeps no copy of the pointer; the item is just passed on to the listeners.
    void SetHandItem(cl_ItemAsset* item) override
    {
        for (IGameComponentListener* l : listeners)
            l->HandItemChanged(item);
    }
    void SwitchCharacter(const std::string& id)
    {
        for (IGameComponentListener* l : listeners)
            l->CurrentCharacterChanged(id);
    }

    // Independent of the two flags below: setting dialogActive does not turn interaction off here.
    bool mayInteract = true;
    bool dialogActive = false;
    bool sequenceActive = false;
    std::vector<std::string> choices;
    std::vector<std::string> items;
    std::vector<std::string> party;
    std::map<std::string, std::string> itemTags;
    std::map<std::string, std::string> partyTags;
    std::vector<IGameComponentListener*> listeners;
    std::vector<IDialogSystemListener*> dialogListeners;
    std::vector<IInventoryListener*> inventoryListeners;
    std::vector<IPartyListener*> partyListeners;

private:
    template <class T>
    static void Erase(std::vector<T*>& list, T* l)
    {
        // Removes the first match and ignores a pointer that is not in the list. A listener added
        // twice therefore needs two removals.
        auto it = std::find(list.begin(), list.end(), l);
        if (it != list.end())
            list.erase(it);
    }
};

class cl_FakeMinigame : public IMinigameInput {
public:
    cl_FakeMinigame() { cl_Seam<IMinigameInput>::Install(this); }
    ~cl_FakeMinigame() { cl_Seam<IMinigameInput>::Uninstall(this); }
    bool IsGameActive() const override { return active; }
    void FillHotSpots(std::vector<st_HotSpotEntry>& h) override { h.insert(h.end(), spots.begin(), spots.end()); }
    // Records x alone, one entry per call, so the size of moves is also the number of calls.
    void MouseMoved(float x, float y) override { moves.push_back(x); }
    void MouseDown(float x, float y, int button) override { presses.push_back(button); }
    void AddSpot(const std::string& id, float x, float y, const std::string& mode = "examine")
    {
        st_HotSpotEntry e;
        e.id = id;
        e.position = Ogre::Vector2(x, y);
        e.interactionMode = mode;
        spots.push_back(e);
    }
    bool active = true;
    std::vector<st_HotSpotEntry> spots;
    std::vector<float> moves;
    std::vector<int> presses;
};

struct HudWorld {
    explicit HudWorld(int ogreWorkerThreads = -1) : gl(true, ogreWorkerThreads), config(Dir(), Dir(), Dir())
    {
        // The HUD's font, so texts measure as in the game.
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // GLTestWorld has already initialised its groups by now, so this later group needs its own
        // initialise call, made before the GUI system starts.
        groups.createResourceGroup("HUDFONTS", true);
        groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/interface/fonts", "FileSystem", "HUDFONTS");
        groups.initialiseResourceGroup("HUDFONTS");
        gui.reset(new cl_GUISystem());
        gui->Init(nullptr, nullptr, nullptr);
    }
    ~HudWorld() { gui.reset(); }
    static std::string Dir()
    {
        static const std::string dir = [] {
            // mkdtemp writes the final name into its argument, hence a writable array. The static
            // result gives every HudWorld in the process the same folder, or /tmp if creation
            // fails.
            char pattern[] = "/tmp/ruvo_hud_XXXXXX";
            const char* made = ::mkdtemp(pattern);
            return std::string(made ? made : "/tmp");
        }();
        return dir;
    }
    void SetDifficulty(int difficulty)
    {
        // Replaces the whole _globals table: SetDifficulty(2) runs "_globals = { difficulty = 2
        // }", dropping any other entries.
        scripts.ExecuteString("_globals = { difficulty = " + std::to_string(difficulty) + " }");
    }
    cl_IngameMenu& Hud() { return *gui->GetIngameMenu(); }

    // Members are built in this order and destroyed in reverse, so the GL root comes first and
    // goes last.
    GLTestWorld gl;
    cl_LuaScriptSystem scripts;
    cl_Config config;
    cl_HudHub hub;
    std::unique_ptr<cl_GUISystem> gui;
};

// Tests of the HUD need the X display (Xvfb under CTest).
class HudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a HudWorld created there never
        // tries to open a window.
        if (!GLTestWorld::HasDisplay())
            GTEST_SKIP() << "no X display";
    }
};
