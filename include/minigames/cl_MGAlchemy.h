/*
 * Runs a full-screen potion game in which mouse input and frame time meet in one recipe. The mouse
 * side picks, drags and drops ingredients and follows the stirrer from sector to sector around the
 * liquid, while Update carries the time. Both sides share the step number, the expected, grabbed
 * and dropped ids and the two turn counters. Screen positions are viewport fractions, so the
 * layout has to be worked out for the window's aspect.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>
#include <OgreVector.h>
#include "minigames/cl_FullscreenMinigame.h"

namespace Ogre {
class Entity;
class Overlay;
class OverlayContainer;
class OverlayElement;
}
class cl_Backdrop;
class cl_FloatNoise;
class cl_LightPatch;
class cl_Mixture;

// Layout of the cauldron screen, in viewport fractions, for an aspect (width / height).
struct st_AlchemyLayout {
    explicit st_AlchemyLayout(float aspect);
    // The aspect relative to 4:3.
    float m;
    // Width of the bar left and right of a centred 16:10 frame.
    float p;
    float panelStartX;
    float panelEndX;
    float panelWidth;
    Ogre::Vector2 centre;
};

// The cauldron: ingredients dragged from a shelf into a swirling liquid, stirred with the
// mouse through a fixed recipe of timed, coloured and counted steps.
class cl_MGAlchemy : public cl_FullscreenMinigame {
public:
    enum en_IngredientState { IS_NORMAL = 0, IS_HOVER = 1, IS_GRABBED = 2, IS_USED = 3 };
    struct st_Ingredient {
        std::string id;
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        en_IngredientState state = IS_NORMAL;
        float scale = 1.0f;
        Ogre::OverlayElement* icon = nullptr;
        bool visible = true;
    };

    // These strings are built at program start, in no fixed order against statics of other source
    // files, so another file's static initialiser must not read them.
    static const std::string ING_GEISTERPILZE;
    static const std::string ING_SCHIMMELSCHLEIM;
    static const std::string ING_SCHWEISSAXERLN;
    static const std::string ING_GEWEIHPULVER;
    static const std::string ING_KNOCHENWUERMER;
    static const std::string ING_SPECKMADEN;
    static const std::string ING_PFEFFERMINZE;
    static const std::string STEP1, STEP2, STEP3, STEP4, STEP5, STEP6, STEP7;
    static const std::string SOUND_ALCHEMY_WASSER;
    static const std::string SOUND_ALCHEMY_ZISCHEN;
    static const std::string SOUND_ALCHEMY_ZUTAT;
    static const std::string SOUND_ALCHEMY_RUEHREN;

    // Constructor and destructor need bodies in a source file that sees the full cl_Mixture and
    // cl_Backdrop: the unique_ptr members hold types that are only forward declared here and could
    // not be deleted from this header.
    cl_MGAlchemy();
    ~cl_MGAlchemy() override;

    void Hide() override;
    void Show() override;
    bool Update(float dt) override;
    void MouseMoved(float x, float y) override;
    // A press is ignored, so a click takes effect on its release, in MouseUp.
    void MouseDown(float x, float y, int button) override {}
    void MouseUp(float x, float y, int button) override;
    // The base OnStart has to run first, because it provides the scene, camera and root node;
    // OnAbort calls the base last, so that what was built in that scene is let go while it still
    // exists.
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    void CreateIngredients();
    std::string GetMaterialnameOfItem(const std::string& id);
    // Fills out with a copy: changing its state or scale does not touch m_Ingredients, so go
    // through SetIngredientState with the id. The copied icon pointer still names the same overlay
    // element.
    bool Pick(float x, float y, st_Ingredient& out) const;
    void SetIngredientState(const std::string& id, en_IngredientState state);
    bool InsideMixture(float x, float y) const;
    int GetSector(const Ogre::Vector2& pos) const;
    void SetNewSector(int sector);
    void CheckList();
    void Restart();
    void Fail();
    void SetStepTexts(int n, const std::string& spokenTextId);
    // With 8 sectors each spans 45 degrees, so a quarter turn clockwise raises the index by 2, and
    // one step clockwise from sector 7 wraps to 0.
    void AddIngredient(const std::string& id, const Ogre::Vector3& pos);

    // Sector of a point around a centre, counted clockwise from straight up (y downwards).
    static int SectorOf(const Ogre::Vector2& pos, const Ogre::Vector2& centre, int sectorCount);

    int GetStep() const { return m_Step; }
    float GetStepTimer() const { return m_StepTimer; }
    const std::string& GetExpected() const { return m_Expected; }
    const std::string& GetGrabbed() const { return m_Grabbed; }
    const std::string& GetDropped() const { return m_Dropped; }
    int GetClockwiseSteps() const { return m_ClockwiseSteps; }
    int GetCounterClockwiseSteps() const { return m_CounterClockwiseSteps; }
    int GetCurrentSector() const { return m_CurrentSector; }
    bool IsStirrerInside() const { return m_StirrerInside; }
    bool IsStirringSoundPlaying() const { return m_StirringSound != -1; }
    float GetAspect() const { return m_Aspect; }
    const Ogre::Vector2& GetCentre() const { return m_Centre; }
    float GetPanelX() const { return m_PanelX; }
    const std::vector<st_Ingredient>& GetIngredients() const { return m_Ingredients; }
    // Lends the mixture without giving it away; null while there is none, and not to be deleted by
    // the caller.
    cl_Mixture* GetMixture() const { return m_Mixture.get(); }
    const std::string& GetStepTitle() const { return m_StepTitleText; }
    const std::string& GetStepText() const { return m_StepTextText; }

private:
    // A failing condition of a timed or counted step tells the caller once, when it begins to hold.
    void FailWhile(bool failing);
    void SetStep(int step);
    bool RayToLiquid(float x, float y, Ogre::Vector3& point) const;
    void MovePanels(float x);
    void PlaceIcon(st_Ingredient& ingredient);
    void StopStirringSound();
    void DestroyOverlays();
    void SetAspect(float aspect);

    // Negative before the first step, so the number must not be used as an index unchecked.
    int m_Step = -2;
    float m_StepTimer = 0.0f;
    float m_SplashTimer = 0.0f;
    bool m_StirrerInside = false;
    // As a fraction of the width, 1.0 is the right edge, where a panel's left side is just out of
    // view; at 0.75 the panel has the last quarter of the screen.
    float m_PanelStartX = 1.0f;
    float m_PanelEndX = 0.75f;
    // Ids rather than pointers into m_Ingredients, so they stay valid when that vector is rebuilt
    // or grows.
    std::string m_Dropped;
    std::string m_Expected;
    std::string m_Grabbed;
    Ogre::Entity* m_Base = nullptr;
    Ogre::Vector2 m_Centre = Ogre::Vector2(0.3725f, 0.5f);
    int m_SectorCount = 8;
    int m_CurrentSector = 0;
    // Members die in reverse order of declaration, so unless reset earlier the backdrop goes
    // before the mixture; keep this in mind before moving either.
    std::unique_ptr<cl_Mixture> m_Mixture;
    cl_LightPatch* m_GlowPatch = nullptr;
    cl_LightPatch* m_PotionLight = nullptr;
    std::unique_ptr<cl_Backdrop> m_Backdrop;
    cl_FloatNoise* m_MixtureNoise = nullptr;
    Ogre::SceneNode* m_MixtureNode = nullptr;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayContainer* m_StepPanel = nullptr;
    Ogre::OverlayContainer* m_EndPanel = nullptr;
    Ogre::OverlayContainer* m_ShelfPanel = nullptr;
    Ogre::OverlayElement* m_StepText = nullptr;
    Ogre::OverlayElement* m_StepTitle = nullptr;
    std::vector<st_Ingredient> m_Ingredients;
    int m_CounterClockwiseSteps = -1;
    int m_ClockwiseSteps = -1;
    float m_Aspect = 4.0f / 3.0f;
    int m_WaterSound = 0;
    // -1 means no sound is held; 0 counts as playing, unlike what the start value of m_WaterSound
    // might suggest.
    int m_StirringSound = -1;
    // The stirring sound has no definition: no retry until the stirring stops.
    bool m_StirringSoundMissing = false;
    bool m_Failing = false;
    float m_PanelX = 1.0f;
    float m_ShelfY = 0.333f;
    std::string m_StepTitleText;
    std::string m_StepTextText;
};
