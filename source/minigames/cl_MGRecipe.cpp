/*
 * Shows a recipe sheet as a screen overlay, with a mark on each check box whose condition holds.
 * FromXml reads the layout and conditions and accepts the sheet only if its needed parts are
 * present. OnStart evaluates the conditions once through DecideMarks and builds the overlay from
 * the outcome, so later changes do not appear while the sheet is open. A mouse click asks the
 * caller to leave, and OnAbort or the destructor takes the overlay down.
 */
#include "minigames/cl_MGRecipe.h"

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "minigames/OverlayPicture.h"
#include "statechart/cl_SCLuaDataBinding.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

const char* const kSheetMaterial = "Minigame/Rezept/BG";

float Number(TiXmlElement* element, const char* name)
{
    // A missing element or attribute counts as 0 without a message; FromXml itself tests just for
    // the elements.
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? Ogre::StringConverter::parseReal(text) : 0.0f;
}

}  // namespace

cl_MGRecipe::~cl_MGRecipe()
{
    DestroyOverlay();
}

void cl_MGRecipe::FromXml(TiXmlElement* element)
{
    // The items also hold the pointers to their drawn marks, which DestroyOverlay needs, so a
    // definition must not be read again while the sheet is shown.
    m_Items.clear();
    m_Defined = false;
    if (!element)
        return;
    const int row = element->Row();
    const char* assetId = element->Attribute("assetid");
    TiXmlElement* size = element->FirstChildElement("size");
    TiXmlElement* bguv = element->FirstChildElement("bguv");
    TiXmlElement* style = element->FirstChildElement("checkboxstyle");
    TiXmlElement* checkSize = style ? style->FirstChildElement("size") : nullptr;
    TiXmlElement* checkUv = style ? style->FirstChildElement("uv") : nullptr;
    TiXmlElement* material = style ? style->FirstChildElement("checkedmaterial") : nullptr;
    m_AssetId = assetId ? assetId : "";
    sheetHeight = Number(size, "height");
    sheetWidth = Number(size, "width");
    sheetV1 = Number(bguv, "v1");
    sheetU1 = Number(bguv, "u1");
    checkHeight = Number(checkSize, "height");
    checkWidth = Number(checkSize, "width");
    checkV1 = Number(checkUv, "v1");
    checkU1 = Number(checkUv, "u1");
    m_CheckedMaterial = material && material->GetText() ? material->GetText() : "";
    for (TiXmlElement* box = element->FirstChildElement("checkbox"); box; box = box->NextSiblingElement("checkbox")) {
        const char* condition = box->GetText();
        // A box without a condition could never be decided. Dropping it leaves the rest of the
        // sheet usable.
        if (!condition || !*condition) {
            LOG_ERROR("The recipe sheet's check box in row %i has no condition; it is left out.", box->Row());
            continue;
        }
        st_ListItem item;
        item.x = Number(box, "x");
        item.y = Number(box, "y");
        item.condition = condition;
        m_Items.push_back(item);
    }
    if (!assetId || !size || !bguv || !checkSize || !checkUv || m_CheckedMaterial.empty()) {
        // Without these the sheet has no place, no picture part or no mark to draw.
        LOG_ERROR("The recipe sheet's definition (row %i) lacks assetid, size, bguv or a part of checkboxstyle; "
                  "the sheet is not shown.",
                  row);
        m_Items.clear();
        return;
    }
    m_Defined = true;
}

int cl_MGRecipe::DecideMarks(std::vector<st_ListItem>& items, const std::string& assetId, IConditionCheck* check)
{
    if (!check && !items.empty())
        LOG_ERROR("The recipe sheet cannot ask its conditions: there is no state-chart system.");
    int checked = 0;
    for (st_ListItem& item : items) {
        bool value = false;
        // The order matters: a missing check is never called, and value counts only after a
        // successful evaluation. A condition that fails to evaluate thus leaves its box unmarked.
        // Conditions that are true, failing and true return 2.
        item.checked = check && check->TryEvaluateCondition(item.condition, nullptr, assetId, value) && value;
        checked += item.checked;
    }
    return checked;
}

void cl_MGRecipe::OnStart(const std::string& name)
{
    if (!m_Defined) {
        LOG_ERROR("The recipe sheet '%s' has no valid definition: nothing is shown; a click still sends \"exit\".",
                  name.c_str());
        return;
    }
    cl_StateChartSystem* charts = cl_StateChartSystem::GetSingleton();
    DecideMarks(m_Items, m_AssetId, charts ? charts->GetDataBinding() : nullptr);

    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    // The height is the divisor of the aspect ratio below, so zero has to be ruled out first.
    if (!overlays || overlays->getViewportHeight() <= 0) {
        LOG_ERROR("The recipe sheet '%s' has no overlay to be drawn in.", name.c_str());
        return;
    }
    const float aspect = float(overlays->getViewportWidth()) / float(overlays->getViewportHeight());
    try {
        m_Overlay = overlays->create(name);
        m_Overlay->show();
        // Ogre requires unique element names, so an earlier sheet must be destroyed before this
        // fixed name can be created again.
        m_SheetPanel = overlays->createOverlayElement("Panel", "_recipe_bg");
        m_SheetPanel->setMetricsMode(Ogre::GMM_RELATIVE);
        m_SheetPanel->show();
        m_SheetPanel->setMaterialName(kSheetMaterial);
        m_SheetPanel->setParameter("uv_coords", Ogre::StringUtil::format("0 0 %f %f", sheetU1, sheetV1));
        // Relative metrics measure widths against the screen width. Dividing by the aspect ratio
        // ties sheetWidth to the screen height instead, which keeps the sheet's proportions: at
        // 1920 by 1080, 0.8 becomes 0.45, or 864 pixels, which is 0.8 of 1080.
        m_SheetPanel->setDimensions(sheetWidth / aspect, sheetHeight);
        // The left margin is fixed and the sheet is centred vertically: a height of 0.9 starts at
        // 0.05.
        m_SheetPanel->setPosition(0.05f, 0.5f - sheetHeight / 2.0f);
        m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_SheetPanel));
        int k = 0;
        for (st_ListItem& item : m_Items) {
            if (!item.checked)
                continue;
            // k counts drawn marks, not items, so the names stay unique and without gaps.
            Ogre::OverlayElement* mark =
                overlays->createOverlayElement("Panel", Ogre::StringUtil::format("_recipe_cb%i", k++));
            // The pointer is stored before the calls that may throw, so that DestroyOverlay can
            // find a half-finished mark.
            item.mark = mark;
            mark->setMetricsMode(Ogre::GMM_RELATIVE);
            // Item positions are fractions of the sheet, and a child is placed relative to its
            // parent: x 0.5 on a sheet 0.45 wide gives 0.225.
            mark->setPosition(item.x * m_SheetPanel->getWidth(), item.y * m_SheetPanel->getHeight());
            mark->setDimensions(checkWidth / aspect, checkHeight);
            mark->setMaterialName(m_CheckedMaterial);
            mark->setParameter("uv_coords", Ogre::StringUtil::format("0 0 %f %f", checkU1, checkV1));
            static_cast<Ogre::OverlayContainer*>(m_SheetPanel)->addChild(mark);
        }
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The recipe sheet '%s' cannot be shown: %s", name.c_str(), error.getDescription().c_str());
        // Whatever was built before the exception is removed, so no partial sheet stays on screen.
        DestroyOverlay();
    }
}

void cl_MGRecipe::MouseUp(float x, float y, int button)
{
    // Button and position do not matter, and this works even when OnStart could show nothing, so
    // the player is not stuck.
    SendToCaller("exit");
}

void cl_MGRecipe::DestroyOverlay()
{
    // The marks are children of the sheet panel and go first, while their parent still exists.
    for (st_ListItem& item : m_Items)
        OverlayPicture::DestroyChild(m_SheetPanel, item.mark);
    OverlayPicture::DestroyOverlay(m_Overlay, m_SheetPanel);
}

void cl_MGRecipe::OnAbort()
{
    DestroyOverlay();
}
