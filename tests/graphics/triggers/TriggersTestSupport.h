#pragma once
// Triggers against the real Lua script system: every trigger script appends to the Lua global
// "trace", so a test reads what ran, in order, as one string.
#include <memory>
#include <string>
#include <Ogre.h>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "graphics/scene/backdrops/HeadlessScene.h"
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Registration.h"
#include "common/ScriptSystem.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

// One OGRE root for the program: textures that keep their size (patches), and the demo hero's
// files in the group "TriggerTest".
class cl_TriggersOgreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_Ogre = std::make_unique<cl_HeadlessOgre>();
        m_Textures = std::make_unique<SizedTextureManager>();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
        for (const char* folder : {"meshes", "materials", "puppets"})
            groups.addResourceLocation(common + folder, "FileSystem", "TriggerTest");
        groups.initialiseResourceGroup("TriggerTest");
    }
    void TearDown() override
    {
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
        Ogre::MaterialManager::getSingleton().removeAll();
        m_Textures->removeAll();
        m_Textures.reset();
        m_Ogre.reset();
    }

private:
    std::unique_ptr<cl_HeadlessOgre> m_Ogre;
    std::unique_ptr<SizedTextureManager> m_Textures;
};

// The avatar the game components would name.
class cl_AvatarStandIn : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void SetAvatar(cl_Character* a) override { avatar = a; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
};

// Lets trigger scripts do what a scene unload does: sendcmd('triggertest', 'Remove', name)
// deletes one trigger, 'RemoveAll' every trigger.
class cl_TriggerRemover : public ICommandReceiver {
public:
    cl_TriggerRemover() { RegisterCmdReceiverIfAny(this, "triggertest"); }
    ~cl_TriggerRemover() { UnRegisterCmdReceiverIfAny("triggertest"); }
    bool ExecuteCmd(cl_Command* command) override
    {
        cl_TriggerManager* manager = cl_TriggerManager::GetSingleton();
        if (!manager)
            return false;
        if (command->GetId() == "Remove")
            manager->Delete(command->GetInArg(0)->GetString());
        else if (command->GetId() == "RemoveAll")
            manager->DeleteAll();
        return true;
    }
};

inline std::unique_ptr<TiXmlElement> ParseElement(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    EXPECT_FALSE(document.Error()) << xml;
    return std::unique_ptr<TiXmlElement>(document.RootElement() ? document.RootElement()->Clone()->ToElement()
                                                                : nullptr);
}

// A "trigger" element whose scripts write "+<name> " and "-<name> " into the trace; extra goes
// into the element after the scripts, attributes into its start tag.
inline std::string TriggerXml(const std::string& type, const std::string& name, const std::string& extra = "",
                              const std::string& attributes = "")
{
    return "<trigger type=\"" + type + "\" name=\"" + name + "\" " + attributes +
           "><script event=\"activate\">trace = trace .. '+" + name +
           " '</script><script event=\"deactivate\">trace = trace .. '-" + name + " '</script>" + extra +
           "</trigger>";
}

// The Lua global "trace", emptied by reading it.
inline std::string TakeTrace()
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    cl_Argument value;
    std::string trace;
    if (scripts && scripts->GetGlobal("trace", value) && value.GetType() == cl_Argument::TYPE_STRING)
        trace = value.GetString();
    if (scripts)
        scripts->ExecuteString("trace = ''");
    return trace;
}

// Loads the triggers of a "triggers" text into the manager.
inline bool LoadTriggers(cl_TriggerManager& manager, const std::string& triggers)
{
    std::unique_ptr<TiXmlElement> element = ParseElement("<triggers>" + triggers + "</triggers>");
    return manager.LoadFromXml(element.get());
}

// The script system first (the manager registers its commands there), the manager last.
class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override { lua.ExecuteString("trace = ''"); }

    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    cl_TriggerRemover remover;
    cl_TriggerManager manager;
};
