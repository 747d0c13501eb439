#pragma once
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>
#include <OgreColourValue.h>
#include <OgreConfigOptionMap.h>
#include "common/Interfaces/IRuvodataParser.h"
#include "graphics/sceneloading/cl_TexturePrinter.h"

namespace Ogre {
class AnimationState;
class Camera;
class Entity;
class SceneManager;
}
class cl_Backdrop;
struct st_SaveGameEntry;

// One entry of a menu page: a text or picture on the page, and the event a click runs.
struct st_PageEntry {
    std::string event;       // "" cannot be highlighted
    std::string dynamicKey;  // non-empty: the text is filled before each drawing
    bool isInactive = false;
    bool isHighlighted = false;
    bool isEditable = false;
    bool isSelected = false;
    bool isGenerated = false;  // added by a list builder, removed when the list is rebuilt
    st_Printable printable;
};

// The main menu (also the pause menu in a running game): pages of entries read from the
// game data's "mainmenu" element, drawn as the pages of a 3D book in a scene of its own.
//
// The model (pages, events, dynamic values, lists, settings, name editing) lives in
// cl_MainMenu.cpp; the book (scene, page textures, page turns, picking) in cl_MainMenuBook.cpp.
class cl_MainMenu : public IRuvodataParser {
public:
    struct st_SettingsValue {
        std::string text;             // shown text
        std::string preferenceValue;  // written to the preference
    };
    struct st_SettingsSet {
        int selected = 0;        // index into values
        std::string preference;  // the preference key the set edits; may be empty
        std::vector<st_SettingsValue> values;
    };

    // Interface sounds, played on the interface channel.
    static const char* const SOUND_MENU_CLICK;
    static const char* const SOUND_MENU_CLICK2;
    static const char* const SOUND_MENU_PAGE;

    cl_MainMenu();
    // Virtual because hosts may hand the GUI system a menu of a derived kind.
    virtual ~cl_MainMenu();

    // ---- Model ----
    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;
    virtual void FillDynamicValue(st_PageEntry& entry);
    // The sets "_resolution" and "_smooth" from the render system's options.
    virtual void BuildSystemSettingSets();
    // The same from given options, offering at most smoothValues anti-aliasing choices.
    void ApplySystemOptions(const Ogre::ConfigOptionMap& options, std::size_t smoothValues);
    virtual void UpdateNewGameList();
    virtual void NewGame(const std::string& chapter);

    // Runs an entry's event; reverse is set for the right button and steps "change:" back.
    void HandleEvent(const std::string& event, bool reverse);
    void UpdateLoadGameList();
    void UpdateSaveGameList();
    void SetDifficulty(const std::string& step);
    void LoadGame(int slot);
    void SaveGame(int slot);
    void QuitGame();
    void ResumeGame();
    void Back();
    void Preferences();
    void ChangePreference(const std::string& key, const std::string& value);
    // Fits a page's derived values before it is shown ("Preferences", the save lists, "NewGame").
    void PreparePage(const std::string& page);
    // Prints every visible page into its texture again.
    void RedrawVisiblePages();

    // Name editing of a save row.
    void StartEditing(st_PageEntry* entry, const std::string& text);
    void StopEditing();
    bool IsEditing() const { return m_IsEditing; }

    // Input the GUI system routes here while the menu is shown. Virtual so that tests can
    // watch the routing.
    virtual void KeyDown(int keyCode);
    // One typed character, UTF-8.
    virtual void CharInput(const std::string& text);
    virtual void MouseMoved(float x, float y, float wheel);
    virtual void Click(float x, float y, int button);

    // ---- Book ----
    // Builds what lives as long as the menu: camera, page textures and materials, settings.
    void Init(Ogre::SceneManager* sceneManager);
    void DeInit();
    // Builds the scene and shows the book; "" shows it closed. Refused before Init.
    void Show(const std::string& page);
    void Hide();
    bool IsShown() const { return m_IsShown; }
    virtual void Update(float dt);
    // Turns to a page's spread, or back one spread with "last".
    void ShowPage(const std::string& page, bool animate);
    void UpdatePageTexture(std::list<st_PageEntry>& page, const std::string& textureName);
    void AddLights();
    void RemoveLights();

private:
    // Takes down what Show built (lights, backdrop, entities, nodes); the camera stays.
    void TearDownBook();

public:
    // ---- Read access for the game, tests and tools ----
    // A missing page reads as an empty one.
    std::list<st_PageEntry>& GetPage(const std::string& id) { return m_Pages[id]; }
    const std::map<std::string, std::list<st_PageEntry>>& GetPages() const { return m_Pages; }
    const std::map<std::string, st_SettingsSet>& GetSettingsSets() const { return m_SettingsSets; }
    const std::vector<std::string>& GetVisiblePages() const { return m_VisiblePages; }
    const std::string& GetChosenChapter() const { return m_ChosenChapter; }
    int GetSelectedGame() const { return m_SelectedGame; }
    int GetListOffset() const { return m_ListOffset; }
    int GetDifficulty() const { return m_Difficulty; }
    const std::string& GetEditedName() const { return m_EditedName; }
    float GetZoom() const { return m_Zoom; }
    Ogre::Camera* GetCamera() const { return m_MenuCamera; }

protected:
    // The save that the save details show; null for the free slot or a number not listed.
    const st_SaveGameEntry* GetSelectedSave() const;
    // Marks a chapter or save row as selected when it names the chosen one.
    void MarkSelection(st_PageEntry& entry) const;
    // Rebuilds the chapter rows of "NewGame"; eventFormat makes a row's event from its chapter id.
    void FillNewGameList(const char* eventFormat);
    void StartNewGame(const std::string& chapter, int difficulty);
    void BuildSystemSettingSetsFrom(std::size_t smoothValues);

    std::map<std::string, st_SettingsSet> m_SettingsSets;
    std::map<std::string, std::list<st_PageEntry>> m_Pages;
    std::vector<std::string> m_VisiblePages;  // at most 4: the previous and the newest spread
    std::vector<std::string> m_PageMaterials;
    std::vector<std::string> m_PageTextures;
    Ogre::Camera* m_MenuCamera = nullptr;
    Ogre::ColourValue m_FontColour = Ogre::ColourValue(0, 0, 0, 1);
    Ogre::ColourValue m_InactiveFontColour = Ogre::ColourValue(0, 0, 0, 0.5f);
    Ogre::ColourValue m_HighlightFontColour = Ogre::ColourValue(0, 1, 0, 1);
    Ogre::ColourValue m_SelectedFontColour = Ogre::ColourValue(1, 0, 0, 1);
    cl_Backdrop* m_Backdrop = nullptr;  // owned; lives from Show to Hide
    float m_ZoomElapsed = 0.0f;
    float m_ZoomDuration = 1.0f;  // 0 when no zoom runs
    float m_Zoom = 0.79f;
    bool m_IsShown = false;
    std::list<Ogre::AnimationState*> m_RunningAnimations;
    Ogre::SceneManager* m_SceneManager = nullptr;
    std::vector<Ogre::Entity*> m_BookEntities;
    bool m_TurnForward = true;
    std::string m_ChosenChapter = "chapter1";
    int m_SelectedGame = 0;  // -1: a new slot
    int m_ListOffset = 0;
    int m_ListPageSize = 8;
    std::string m_SavedEntryText;
    std::string m_EditedName;
    std::string m_PreviousMusic;
    bool m_IsEditing = false;
    st_PageEntry* m_EditedEntry = nullptr;
    int m_Difficulty = 0;  // 0 normal, 1 hard

private:
    void FillSaveValue(const std::string& key, std::string& text) const;
    // Also stops editing when the row being named is among them.
    void RemoveGeneratedEntries(std::list<st_PageEntry>& page);
    bool IsEditingIn(const std::list<st_PageEntry>& page) const;
    std::string& EditedText();
    void LoadAutosave();
};
