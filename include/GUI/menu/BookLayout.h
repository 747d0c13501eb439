#pragma once
#include <list>
#include <string>
#include <vector>

struct st_PageEntry;
struct st_Printable;

// The rules of the main menu's book that need no scene: which pages lie on the sheets, which
// animation a turn plays, the zoom towards the open book and the entry under a point of a page.

// The animations of the book's meshes.
extern const char* const kBookOpenAnimation;  // the cover opens
extern const char* const kBookTurnAnimation;  // one sheet turns

// What a turn to a page does to the sheets.
struct st_PageTurn {
    bool turns = false;        // false: nothing changes on the sheets (no redraw, no animation)
    bool forward = true;       // false: the previous spread comes back
    const char* animation = kBookTurnAnimation;
};

// The page a page id shows: the main page of a running game replaces the start-up one.
std::string BookPageFor(const std::string& id, bool sceneIsCurrent);

// Lays the spread of page (page + "_left" on the left, page on the right) on the sheets, or
// goes back one spread for the id "last". visiblePages keeps at most the previous and the
// newest spread; a page already on a sheet changes nothing.
st_PageTurn TurnBookTo(std::vector<std::string>& visiblePages, const std::string& page);

// The zoom of the backdrop towards the opened book.
constexpr float kBookZoomClosed = 0.79f;
constexpr float kBookZoomOpen = 0.5f;
// Advances a running zoom (duration 0: none runs) by dt and returns the zoom to show; when it
// has run its course elapsed and duration become 0 and the open zoom stays.
float AdvanceBookZoom(float& elapsed, float& duration, float dt, float current);

// True when (u, v) lies strictly inside the printable's rectangle as last printed; left is the
// centre of centred entries and the right edge of right-aligned ones.
bool PrintableHolds(const st_Printable& printable, float u, float v);
// The last entry of the page whose rectangle holds (u, v); null when none does.
st_PageEntry* EntryUnder(std::list<st_PageEntry>& page, float u, float v);

// The book face of each page entity ("_page2" shows face 0 ... "_page5" face 3); -1 for the
// cover and anything else.
int BookFaceOf(const std::string& entityName);
