/*
 * Works out which pages the menu book shows, how far it has zoomed and which entry lies under a
 * point. The functions keep no state: the page list and the zoom clock belong to the caller and
 * are changed in place. TurnBookTo stores a spread as a left page followed by its right page,
 * newest last, and keeps two spreads at most.
 */
#include "GUI/menu/BookLayout.h"

#include <algorithm>
#include "GUI/menu/cl_MainMenu.h"
#include "common/CommonIncludes.h"

const char* const kBookOpenAnimation = "blaettern_seite1";
const char* const kBookTurnAnimation = "blaettern_seite2";

std::string BookPageFor(const std::string& id, bool sceneIsCurrent)
{
    if (id == "MainPage" && sceneIsCurrent)
        return "MainPageIngame";
    return id;
}

st_PageTurn TurnBookTo(std::vector<std::string>& visiblePages, const std::string& page)
{
    st_PageTurn turn;
    if (page == "last") {
        // Only the previous spread is kept, so one step back is all there is.
        if (visiblePages.size() < 3)
            return turn;
        // From a_left, a, b_left, b this removes the last two, and spread a shows again.
        visiblePages.erase(visiblePages.begin() + 2, visiblePages.begin() + std::min<size_t>(4, visiblePages.size()));
        turn.turns = true;
        turn.forward = false;
        return turn;
    }
    if (std::find(visiblePages.begin(), visiblePages.end(), page) != visiblePages.end())
        return turn;
    visiblePages.push_back(page + "_left");
    visiblePages.push_back(page);
    // Turning from spreads a and b to c makes six entries; the two of a go.
    while (visiblePages.size() >= 5)
        visiblePages.erase(visiblePages.begin());
    turn.turns = true;
    // Two pages after the append: the book was closed and opens now.
    if (visiblePages.size() != 4)
        turn.animation = kBookOpenAnimation;
    return turn;
}

float AdvanceBookZoom(float& elapsed, float& duration, float dt, float current)
{
    // A zero duration means that no zoom is running, and it must not reach the division below.
    if (duration == 0.0f)
        return current;
    elapsed += dt;
    if (elapsed > duration) {
        elapsed = 0.0f;
        duration = 0.0f;
        // The last frame may have come short of the end: the zoom ends where it is meant to.
        return kBookZoomOpen;
    }
    return kBookZoomClosed - (kBookZoomClosed - kBookZoomOpen) * EaseInEaseOut(elapsed / duration);
}

bool PrintableHolds(const st_Printable& printable, float u, float v)
{
    float left = printable.left;
    if (printable.align == 1)
        left -= 0.5f * printable.width;
    else if (printable.align == 2)
        left -= printable.width;
    // The edges do not count, so an entry of zero width or height is never hit.
    return left < u && u < left + printable.width && printable.top < v && v < printable.top + printable.height;
}

st_PageEntry* EntryUnder(std::list<st_PageEntry>& page, float u, float v)
{
    // Where entries overlap, the later one in the list wins.
    st_PageEntry* found = nullptr;
    for (st_PageEntry& entry : page)
        if (PrintableHolds(entry.printable, u, v))
            found = &entry;
    return found;
}

int BookFaceOf(const std::string& entityName)
{
    static const char* const faces[] = {"_page2", "_page3", "_page4", "_page5"};
    // The result counts from 0: "_page4" gives 2.
    for (int i = 0; i < 4; ++i)
        if (entityName == faces[i])
            return i;
    return -1;
}
