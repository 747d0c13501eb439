// The dance, altar table and lockpick definitions from outside: any bytes must give logged
// errors at worst. Each "minigame" element is read by all three games, twice (a reread after
// an unload), and the dance and the lockpick then play a little without a window.
#include <cstddef>
#include <cstdint>
#include <string>
#include "minigames/cl_MGDance.h"
#include "minigames/cl_MGLockpick.h"
#include "minigames/cl_MGTable.h"
#include "support/FuzzElements.h"

namespace {

class cl_FuzzDance : public cl_MGDance {
protected:
    bool FindDancer(const std::string&) override { return true; }
    bool PlayOnDancer(const std::string&) override { return true; }
};

class cl_FuzzLockpick : public cl_MGLockpick {
public:
    using cl_MGLockpick::DragBy;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    for (TiXmlElement* e : FuzzElements(document, data, size, "minigame")) {
        cl_FuzzDance dance;
        cl_MGTable table;
        cl_FuzzLockpick lockpick;
        for (int pass = 0; pass < 2; ++pass) {
            dance.Unload();
            dance.FromXml(e);
            table.Unload();
            table.FromXml(e);
            lockpick.FromXml(e);
        }
        dance.Start("fuzz", nullptr);
        const int keys[] = {203, 205, 200, 208, 203, 1};
        for (int frame = 0; frame < 30; ++frame) {
            dance.Update(0.1f);
            dance.KeyPressed(keys[frame % 6]);
            if (frame % 2)
                dance.KeyReleased(keys[frame % 6]);
            if (frame % 7 == 0)
                dance.OnDone(ACTIONRESULT_COMPLETED);
        }
        dance.Abort();
        lockpick.Start("fuzz", nullptr);
        for (int step = 0; step < 40; ++step)
            lockpick.DragBy(Ogre::Vector2(0.03f, step % 3 ? -0.01f : 0.015f));
        lockpick.Abort();
    }
    return 0;
}
