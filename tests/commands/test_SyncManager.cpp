/*
 * Checks the shared life of tokens and groups. A token built from a name takes a place in that
 * group through the fixture's manager, which it finds without being given it. Ready marks add up
 * until the whole group is ready, and done marks give the places back until the manager drops the
 * group. The last test shows that an action initiator needs sync just as long as its token is
 * valid.
 */
#include <gtest/gtest.h>
#include "support/CapturingLogger.h"
#include "common/Interfaces/IActionInitiator.h"
#include "common/SyncManager.h"

namespace {

class SyncTest : public ::testing::Test {
protected:
    // Built before the manager and destroyed after it, so a logger is in place for the manager's
    // whole life.
    cl_CapturingLogger log;
    cl_SyncManager manager;
};

class PlainInitiator : public ISyncedActionInitiator {
public:
    void OnDone(en_ActionResult) override {}
    void OnStart() override {}
    void TimeOut(float) override {}
};

class TokenInitiator : public PlainInitiator {
public:
    st_SyncToken token;
    st_SyncToken GetSyncToken() const override { return token; }
};

} // namespace

TEST(SyncToken, ConstructorTakesTokenFirstThenGroup)
{
    st_SyncToken def;
    EXPECT_EQ(def.group, -1);
    EXPECT_EQ(def.token, -1);
    st_SyncToken t(3, 7);
    EXPECT_EQ(t.token, 3);
    EXPECT_EQ(t.group, 7);
    EXPECT_FALSE(t.IsValid()) << "no manager, no group";
}

TEST_F(SyncTest, GroupsHandOutTokensAndBecomeReadyTogether)
{
    st_SyncToken a0("a"), a1("a"), b0("b");
    // The operands are token, then group. Tokens count from 0 inside their group, so the second
    // holder of "a" is (1, 0) and the first of "b" is (0, 1).
    EXPECT_EQ(a0, st_SyncToken(0, 0));
    EXPECT_EQ(a1, st_SyncToken(1, 0));
    EXPECT_EQ(b0, st_SyncToken(0, 1));
    EXPECT_TRUE(a0.IsValid());

    a0.SetReady();
    EXPECT_FALSE(a0.IsGroupReady());
    a1.SetReady();
    EXPECT_TRUE(a0.IsGroupReady());
    EXPECT_TRUE(a1.IsGroupReady());
    EXPECT_FALSE(b0.IsGroupReady());

    // Both places of "a" are ready by now, so the request is refused and the token stays at its
    // default of (-1, -1).
    st_SyncToken late("a");
    EXPECT_EQ(late, st_SyncToken());
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "SyncGroup is ready! Can't add new tokens to a ready group."), 1);

    a0.SetDone();
    EXPECT_EQ(a0, st_SyncToken());
    EXPECT_NE(manager.GetGroup(0), nullptr) << "group lives while a token is out";
    a1.SetDone();
    EXPECT_EQ(manager.GetGroup(0), nullptr);
    EXPECT_FALSE(st_SyncToken(1, 0).IsValid());

    st_SyncToken again("a");
    EXPECT_EQ(again, st_SyncToken(0, 2)) << "a fresh group with a new id";
}

TEST_F(SyncTest, InvalidAndStaleTokensDoNothing)
{
    st_SyncToken empty("");
    EXPECT_EQ(empty, st_SyncToken());
    EXPECT_EQ(manager.GetGroup(0), nullptr) << "an empty name makes no group";

    st_SyncToken t("g");
    // Place 5 was never handed out in this group, so marking it must leave t, the holder of place
    // 0, untouched.
    st_SyncToken stale(5, t.group);
    EXPECT_FALSE(stale.IsValid());
    stale.SetReady();
    stale.SetDone();
    EXPECT_FALSE(t.IsGroupReady());
    EXPECT_TRUE(t.IsValid());
    EXPECT_EQ(st_SyncToken(0, 99).GetGroup(), nullptr);
    EXPECT_FALSE(manager.RemoveGroup(99));
}

TEST_F(SyncTest, GroupWithoutTokensIsNeverReady)
{
    cl_SyncGroup group(42);
    EXPECT_FALSE(group.IsReady());
    EXPECT_TRUE(group.IsEmpty());
    st_SyncToken t = group.GetNewToken();
    group.SetTokenReady(t.token);
    EXPECT_TRUE(group.IsReady());
    group.ReturnToken(t.token);
    EXPECT_TRUE(group.IsEmpty()) << "a group the manager does not own survives its last token";
    EXPECT_FALSE(group.IsReady());
}

TEST_F(SyncTest, InitiatorsRequireSyncOnlyWithAValidToken)
{
    PlainInitiator plain;
    EXPECT_FALSE(plain.IsSyncRequired());
    EXPECT_EQ(plain.GetName(), "unknown");
    EXPECT_EQ(plain.GetSyncToken(), ISyncedActionInitiator::NoSyncToken);

    TokenInitiator synced;
    synced.token = st_SyncToken("walk");
    EXPECT_TRUE(synced.IsSyncRequired());
    // SetDone puts the member back to the default token, so the same initiator stops asking for
    // sync.
    synced.token.SetDone();
    EXPECT_FALSE(synced.IsSyncRequired());
}
