/*
 * Exercises cl_ListenerList, which holds bare listener pointers and may be changed while it is
 * notifying. Each probe writes its name to a shared journal when it is called, so the journal
 * shows who heard a notification and in what order. The fixture owns the probes and the list does
 * not, hence a probe must leave the list before it is deleted. The cases pin down two rules for
 * changes made during a pass: a removed entry is not called any more, and an added one waits for
 * the next pass.
 */
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "common/cl_ListenerList.h"

namespace {

struct IProbe {
    virtual ~IProbe() = default;
    virtual void Hear() = 0;
};

// Records its name in a shared journal and then runs whatever the case gives it.
struct Probe : IProbe {
    Probe(std::string name, std::vector<std::string>& journal) : name(std::move(name)), journal(journal) {}
    void Hear() override
    {
        // The name is written before the action runs, because the action may delete this very
        // probe; nothing here touches a member afterwards.
        journal.push_back(name);
        if (action)
            action();
    }
    std::string name;
    std::vector<std::string>& journal;
    std::function<void()> action;
};

// Public: the cases' lambdas work on the fixture.
class ListenerListTest : public ::testing::Test {
public:
    Probe* Make(const std::string& name)
    {
        // Each probe has its own heap block, so the pointers held by the list stay valid when the
        // vector grows.
        probes.push_back(std::make_unique<Probe>(name, journal));
        return probes.back().get();
    }
    // The probe is deleted, as a component that unregisters itself in its destructor.
    void Delete(Probe* probe)
    {
        // Leaving the list comes first, so the list never holds a pointer to a deleted probe. The
        // slot in probes stays behind as a null pointer.
        list.Remove(probe);
        for (auto& owned : probes)
            if (owned.get() == probe)
                owned.reset();
    }
    std::vector<std::string> NotifyAll()
    {
        // Emptied first, so the result covers this one notification.
        journal.clear();
        list.Notify([](IProbe* p) { p->Hear(); });
        return journal;
    }

    cl_ListenerList<IProbe> list;
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<Probe>> probes;
};

using Names = std::vector<std::string>;

TEST_F(ListenerListTest, RegistrationKinds)
{
    Probe* a = Make("a");
    Probe* b = Make("b");
    list.Add(a);
    list.Add(b);
    list.Add(a);  // duplicates are kept ...
    // A null pointer is ignored, which is why the size below is 3 and not 4.
    list.Add(nullptr);
    EXPECT_EQ(NotifyAll(), (Names{"a", "b", "a"}));
    EXPECT_EQ(list.GetSize(), 3u);

    EXPECT_TRUE(list.RemoveFirst(a));  // ... the earliest one goes ...
    // With the first of a, b, a gone, the later a keeps its place behind b.
    EXPECT_EQ(NotifyAll(), (Names{"b", "a"}));
    list.Add(a);
    EXPECT_TRUE(list.Remove(a));  // ... or all of them
    EXPECT_FALSE(list.Remove(a));
    EXPECT_FALSE(list.RemoveFirst(a));
    EXPECT_EQ(NotifyAll(), (Names{"b"}));

    EXPECT_FALSE(list.AddOnce(b));
    EXPECT_TRUE(list.AddOnce(a));
    EXPECT_EQ(NotifyAll(), (Names{"b", "a"}));
    EXPECT_TRUE(list.Contains(a));
    EXPECT_EQ(list.GetListeners(), (std::vector<IProbe*>{b, a}));

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(NotifyAll().empty());
}

TEST_F(ListenerListTest, AddByAddressKeepsAddressOrderWithoutDuplicates)
{
    // Elements of one array have rising addresses, which makes the expected order known. They are
    // added as mid, high, low and still heard as low, mid, high.
    Probe trio[3] = {{"low", journal}, {"mid", journal}, {"high", journal}};
    EXPECT_TRUE(list.AddByAddress(&trio[1]));
    EXPECT_TRUE(list.AddByAddress(&trio[2]));
    EXPECT_TRUE(list.AddByAddress(&trio[0]));
    EXPECT_FALSE(list.AddByAddress(&trio[1]));
    EXPECT_FALSE(list.AddByAddress(nullptr));
    EXPECT_EQ(NotifyAll(), (Names{"low", "mid", "high"}));
}

// What one listener does to the list while it is told, and who hears that notification.
TEST_F(ListenerListTest, ChangesDuringANotification)
{
    // The action set up by arrange changes the list during the first notification; heard is the
    // journal of that pass and heardNextTime that of the pass after it.
    struct Case {
        const char* name;
        // Given a, b, c registered in that order, sets up the actions.
        std::function<void(ListenerListTest&, Probe* a, Probe* b, Probe* c)> arrange;
        Names heard;
        Names heardNextTime;
    };
    const Case cases[] = {
        {"b removes itself", [](ListenerListTest& t, Probe*, Probe* b, Probe*) { b->action = [&t, b] { t.Delete(b); }; },
         {"a", "b", "c"}, {"a", "c"}},
        {"a removes and deletes the later b",
         [](ListenerListTest& t, Probe* a, Probe* b, Probe*) { a->action = [&t, b] { t.Delete(b); }; },
         {"a", "c"}, {"a", "c"}},
        {"c removes the earlier a",
         [](ListenerListTest& t, Probe* a, Probe*, Probe* c) { c->action = [&t, a] { t.Delete(a); }; },
         {"a", "b", "c"}, {"b", "c"}},
        {"a removes b and adds it again: b waits for the next time",
         [](ListenerListTest& t, Probe* a, Probe* b, Probe*) {
             // The flag lives in the stored lambda and limits the change to the first call.
             // Otherwise b would be taken out and put back on every pass and would never be heard.
             a->action = [&t, b, done = false]() mutable {
                 if (done)
                     return;
                 done = true;
                 t.list.Remove(b);
                 t.list.Add(b);
             };
         },
         {"a", "c"}, {"a", "c", "b"}},
        {"b adds a new listener: it waits for the next time",
         [](ListenerListTest& t, Probe*, Probe* b, Probe*) {
             // Created before the pass but registered only when b runs, so the second name list is
             // the first to contain it.
             Probe* d = t.Make("d");
             b->action = [&t, d, done = false]() mutable {
                 if (!done)
                     t.list.Add(d);
                 done = true;
             };
         },
         {"a", "b", "c"}, {"a", "b", "c", "d"}},
        {"a clears the list", [](ListenerListTest& t, Probe* a, Probe*, Probe*) { a->action = [&t] { t.list.Clear(); }; },
         {"a"}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The list is emptied before the probes are destroyed, since it would otherwise keep
        // pointers to the previous case's probes.
        list.Clear();
        probes.clear();
        Probe* a = Make("a");
        Probe* b = Make("b");
        Probe* c = Make("c");
        list.Add(a);
        list.Add(b);
        list.Add(c);
        test.arrange(*this, a, b, c);
        EXPECT_EQ(NotifyAll(), test.heard);
        EXPECT_EQ(NotifyAll(), test.heardNextTime);
    }
}

TEST_F(ListenerListTest, ReentrantNotify)
{
    Probe* a = Make("a");
    Probe* b = Make("b");
    Probe* c = Make("c");
    list.Add(a);
    list.Add(b);
    list.Add(c);
    // b notifies again once; the inner pass has a remove c, so the outer pass skips c too.
    bool nested = false;
    a->action = [this, c, &nested] {
        if (nested)
            Delete(c);
    };
    b->action = [this, &nested] {
        if (nested)
            return;
        // Set before the inner call; otherwise b would notify again from within itself without
        // end.
        nested = true;
        list.Notify([](IProbe* p) { p->Hear(); });
    };
    // The outer pass calls a and b, the inner one a, which deletes c, and b, which returns at
    // once. Neither pass reaches c.
    EXPECT_EQ(NotifyAll(), (Names{"a", "b", "a", "b"}));
    EXPECT_EQ(NotifyAll(), (Names{"a", "b"}));
    EXPECT_EQ(list.GetSize(), 2u);
}

TEST_F(ListenerListTest, DuplicateRemovedMidwayIsNotCalledAgain)
{
    Probe* a = Make("a");
    Probe* b = Make("b");
    list.Add(a);
    list.Add(b);
    list.Add(a);
    // Remove takes out both registrations during the first call, so the third entry is no longer
    // due.
    a->action = [this, a] { list.Remove(a); };
    EXPECT_EQ(NotifyAll(), (Names{"a", "b"}));

    // Removing only the earliest registration leaves the later one due.
    list.Clear();
    list.Add(a);
    list.Add(b);
    list.Add(a);
    // The first call takes out the very entry being served. The later one is still called, and the
    // flag keeps it registered.
    a->action = [this, a, done = false]() mutable {
        if (!done)
            list.RemoveFirst(a);
        done = true;
    };
    EXPECT_EQ(NotifyAll(), (Names{"a", "b", "a"}));
}

}  // namespace
