/*
 * Checks how an argument holds one kind of value at a time and how it is read, replaced, copied,
 * compared and printed, together with the lists and tables that hold further arguments. The tests
 * build nested values by asking a container for a new entry and filling it through the returned
 * pointer. Warnings matter in the test of the readers, which counts them in the fixture's logger;
 * the other tests look at values, kinds and entry counts.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <limits>
#include "support/CapturingLogger.h"
#include "common/Argument.h"

namespace {

cl_Argument MakeInt(int v) { cl_Argument a; a.SetInt(v); return a; }
cl_Argument MakeDouble(double v) { cl_Argument a; a.SetDouble(v); return a; }
cl_Argument MakeString(const char* v) { cl_Argument a; a.SetString(v); return a; }
cl_Argument MakeBool(bool v) { cl_Argument a; a.SetBool(v); return a; }

// GoogleTest creates a new fixture object for each test, so messages captured in one test don't
// count in another.
class ArgumentTest : public ::testing::Test {
protected:
    cl_CapturingLogger log;
};

} // namespace

// Every reader against every kind: which combinations convert and which fall
// back with their warning.
TEST_F(ArgumentTest, ReadersAcceptOnlyTheirKinds)
{
    int dummy = 0;
    cl_Argument nil, i = MakeInt(3), d = MakeDouble(-2.7), s = MakeString("42"), b = MakeBool(true), p, list, table;
    // The address alone is compared later; nothing reads through it.
    p.SetPtr(&dummy);
    list.SetList();
    table.SetTable();

    // One row per kind, with a flag for each reader that must accept it. The two number kinds
    // accept both number readers; the other kinds accept just their own, and nil accepts none.
    struct Case {
        const cl_Argument* arg;
        int type;
        bool intOk, doubleOk, boolOk, stringOk, ptrOk, listOk, tableOk;
    } cases[] = {
        {&nil, cl_Argument::TYPE_NIL, false, false, false, false, false, false, false},
        {&i, cl_Argument::TYPE_INT, true, true, false, false, false, false, false},
        {&d, cl_Argument::TYPE_DOUBLE, true, true, false, false, false, false, false},
        {&s, cl_Argument::TYPE_STRING, false, false, false, true, false, false, false},
        {&b, cl_Argument::TYPE_BOOL, false, false, true, false, false, false, false},
        {&p, cl_Argument::TYPE_PTR, false, false, false, false, true, false, false},
        {&list, cl_Argument::TYPE_LIST, false, false, false, false, false, true, false},
        {&table, cl_Argument::TYPE_TABLE, false, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.arg->GetType(), c.type);
        // Clearing once per row is enough, because each reader has its own warning text. The count
        // for one reader therefore isn't raised by the others that run in the same pass.
        log.ClearLogCache();
        c.arg->GetInt();
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not an 'int' (nor a 'double')."), c.intOk ? 0 : 1);
        c.arg->GetDouble();
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not a 'double' (nor an 'int')."), c.doubleOk ? 0 : 1);
        c.arg->GetBool();
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not a 'bool'."), c.boolOk ? 0 : 1);
        c.arg->GetString();
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not a 'string'."), c.stringOk ? 0 : 1);
        c.arg->GetPtr();
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not an pointer."), c.ptrOk ? 0 : 1);
        c.arg->GetList();
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not an list."), c.listOk ? 0 : 1);
        c.arg->GetTable();
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Stored data-type is not an table."), c.tableOk ? 0 : 1);
        EXPECT_EQ(c.arg->GetType(), c.type) << "readers must not change the argument";
    }

    EXPECT_EQ(i.GetDouble(), 3.0);
    // The fraction is cut off toward zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(d.GetInt(), -2);
    EXPECT_EQ(s.GetInt(), 0) << "a numeric string is not a number";
    EXPECT_EQ(s.GetString(), "42");
    EXPECT_FALSE(MakeInt(1).GetBool()) << "an int is not a bool";
    EXPECT_EQ(nil.GetString(), "");
    EXPECT_EQ(p.GetPtr(), &dummy);
}

TEST_F(ArgumentTest, DoubleToIntSaturatesAndMapsNanToZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A plain cast of a double outside the int range is undefined in C++, so the limits have to be
    // handled before converting. For example, 2147483648.5 lies above INT_MAX and must give
    // 2147483647, while -2147483648.0 still fits exactly.
    struct {
        double in;
        int out;
    } cases[] = {{2.9, 2}, {-2.7, -2}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {inf, INT_MAX}, {-inf, INT_MIN},
                 {std::nan(""), 0}, {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN}, {2147483648.5, INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeDouble(c.in).GetInt(), c.out) << c.in;
}

TEST_F(ArgumentTest, SettersReplaceOwnedContainers)
{
    cl_Argument a;
    a.SetList();
    // Get(-1) appends a nil entry and returns it, so the list now owns a table. Turning the
    // argument into a string has to let go of both levels.
    a.GetList()->Get(-1)->SetTable();
    a.SetString("x");
    EXPECT_EQ(a.GetType(), cl_Argument::TYPE_STRING);
    a.SetTable();
    // The new table starts empty; nothing of the earlier list or string shows through.
    EXPECT_EQ(a.GetTable()->GetCount(), 0);
    a.Delete();
    EXPECT_TRUE(a.IsNil());

    cl_Argument s;
    s.SetList();
    s.GetList()->Get(-1)->SetInt(1);
    // Some compilers warn about a plain self-assignment; going through a reference avoids that and
    // still assigns the object to itself.
    cl_Argument& same = s;
    s = same;
    // An assignment that released its old content before copying would lose the entry here and
    // give a count of 0.
    EXPECT_EQ(s.GetList()->GetCount(), 1) << "self-assignment keeps the list";
}

TEST_F(ArgumentTest, CopiesAreDeepAndIndependent)
{
    cl_Argument source;
    source.SetList();
    source.GetList()->Get(-1)->SetTable();
    // This pointer reaches into the source's own nested table, so a later change there would show
    // even if the copy looked right.
    cl_ArgTable* inner = source.GetList()->Get(0)->GetTable();
    inner->GetValue("k")->SetInt(1);

    cl_Argument copy(source);
    // Writes 2 through the copy's whole chain of list, table and value. A copy that shared the
    // inner table would turn the source's 1 into 2 as well.
    copy.GetList()->Get(0)->GetTable()->GetValue("k")->SetInt(2);
    copy.GetList()->Get(-1)->SetString("added");

    EXPECT_EQ(source.GetList()->GetCount(), 1);
    EXPECT_EQ(inner->GetValue("k")->GetInt(), 1);
    EXPECT_EQ(copy.GetList()->GetCount(), 2);
    EXPECT_NE(copy.GetList(), source.GetList());

    // Assignment is checked apart from the copy constructor, since either could share the list
    // while the other copies it.
    cl_Argument assigned;
    assigned = source;
    assigned.GetList()->Clear();
    EXPECT_EQ(source.GetList()->GetCount(), 1);

    // Assigning an argument from inside its own list must not read freed memory.
    cl_Argument outer;
    outer.SetList();
    outer.GetList()->Get(-1)->SetString("inner");
    outer = *outer.GetList()->Get(0);
    EXPECT_EQ(outer.GetString(), "inner");
}

TEST_F(ArgumentTest, SetStringMayTakeTextFromTheArgumentItself)
{
    cl_Argument text;
    text.SetString("a text too long to be kept inline");
    // The new text starts two characters into the text being replaced, so "a text..." becomes
    // "text...". The setter must have its copy before it changes the old string. At 33 characters
    // the text is too long for the inline buffer of the usual std::string implementations, so its
    // storage is on the heap.
    text.SetString(text.GetString().c_str() + 2);
    EXPECT_EQ(text.GetString(), "text too long to be kept inline");
    text.SetString(text.GetString().c_str());
    EXPECT_EQ(text.GetString(), "text too long to be kept inline");
    // The second parameter limits how many characters are taken: 2 of "tail" give "ta".
    text.SetString("tail", 2);
    EXPECT_EQ(text.GetString(), "ta");

    cl_Argument list;
    list.SetList();
    list.GetList()->Get(-1)->SetString("inside a list that is released first");
    // The text belongs to an entry of the list that this call replaces, so it has to be copied
    // before the list goes.
    list.SetString(list.GetList()->Get(0)->GetString().c_str());
    EXPECT_EQ(list.GetType(), cl_Argument::TYPE_STRING);
    EXPECT_EQ(list.GetString(), "inside a list that is released first");

    cl_Argument number;
    number.SetInt(4);
    // A null pointer still changes the kind to string; the argument doesn't become nil or keep its
    // 4.
    number.SetString(nullptr);
    EXPECT_EQ(number.GetType(), cl_Argument::TYPE_STRING);
    EXPECT_EQ(number.GetString(), "");
}

TEST_F(ArgumentTest, EqualityFollowsKindAndValue)
{
    cl_Argument nil1, nil2, list, table;
    list.SetList();
    table.SetTable();
    int x = 0, y = 0;
    cl_Argument p1, p2, p3;
    // Pointers are compared by address and not by what they point to: x and y both hold 0, yet p1
    // and p3 differ.
    p1.SetPtr(&x);
    p2.SetPtr(&x);
    p3.SetPtr(&y);

    EXPECT_TRUE(nil1 == nil2);
    EXPECT_TRUE(MakeInt(1) == MakeInt(1));
    // The kind is compared before the value, so 1 and 1.0 differ although GetInt reads both as 1.
    EXPECT_FALSE(MakeInt(1) == MakeDouble(1.0));
    EXPECT_TRUE(MakeDouble(0.5) == MakeDouble(0.5));
    // NaN is unequal to itself under the usual floating-point rules, and the argument keeps that.
    EXPECT_FALSE(MakeDouble(std::nan("")) == MakeDouble(std::nan("")));
    EXPECT_TRUE(MakeString("a") == MakeString("a"));
    EXPECT_FALSE(MakeString("a") == MakeString("A"));
    EXPECT_TRUE(MakeBool(false) == MakeBool(false));
    EXPECT_TRUE(p1 == p2);
    EXPECT_FALSE(p1 == p3);
    // Containers are unequal even to themselves. Table lookup shows the same behaviour for list
    // keys, which find no earlier entry.
    EXPECT_FALSE(list == list);
    EXPECT_FALSE(table == table);
}

TEST_F(ArgumentTest, ToStringOfEveryKind)
{
    cl_Argument nil, p, nested;
    p.SetPtr(&nil);
    nested.SetList();
    nested.GetList()->Get(-1)->SetString("a");
    // The second list entry, appended after 'a' and turned into a table with the int key 1.
    cl_Argument* t = nested.GetList()->Get(-1);
    t->SetTable();
    *t->GetTable()->GetValue(1) = MakeInt(2);

    EXPECT_EQ(nil.ToString(), "nil");
    EXPECT_EQ(MakeInt(-5).ToString(), "-5");
    EXPECT_EQ(MakeDouble(1.5).ToString(), "1.500000");
    EXPECT_EQ(MakeString("hi").ToString(), "'hi'");
    EXPECT_EQ(MakeBool(true).ToString(), "true");
    EXPECT_EQ(p.ToString(), "<ptr>");
    // Round brackets enclose a list and braces a table, whose keys stand in square brackets;
    // strings inside are quoted as they are on their own.
    EXPECT_EQ(nested.ToString(), "('a', {[1]=2})");
}

TEST_F(ArgumentTest, ListGetAppendsOnlyForNegativeIndex)
{
    cl_ArgList list;
    cl_Argument* a = list.Get(-1);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsNil());
    EXPECT_EQ(list.GetCount(), 1);
    // With one entry the valid index is 0, so 1 gives null and the list doesn't grow.
    EXPECT_EQ(list.Get(1), nullptr);
    cl_Argument* appended = list.Get(-7);  // before the lookup: argument order is unspecified
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(list.Get(1), appended) << "any negative index appends";
    EXPECT_EQ(list.GetCount(), 2);

    // The const reference selects the const overload, which can't append, so a negative index
    // gives null and the count stays at 2.
    const cl_ArgList& constList = list;
    EXPECT_EQ(constList.Get(-1), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ArgumentTest, TableLookupMatchesKindAndValue)
{
    cl_ArgTable table;
    cl_Argument* x = table.GetValue("x");
    EXPECT_TRUE(x->IsNil());
    EXPECT_EQ(table.GetCount(), 1);
    // GetValue returns the stored value itself, so writing through the pointer changes the table.
    // The next lookup finds the same key and the count stays at 1.
    x->SetInt(7);
    EXPECT_EQ(table.GetValue("x")->GetInt(), 7);
    EXPECT_EQ(table.GetCount(), 1);

    *table.GetValue(MakeDouble(1.0)) = MakeString("one");
    // The key is the double 1.0, and an int 1 doesn't match it. HasKey also adds nothing, as the
    // count of 4 further down shows.
    EXPECT_FALSE(table.HasKey(1));
    EXPECT_TRUE(table.HasKey(MakeDouble(1.0)));
    EXPECT_TRUE(table.HasKey("x"));
    EXPECT_FALSE(table.HasKey("X"));

    cl_Argument listKey;
    listKey.SetList();
    table.GetValue(listKey);
    table.GetValue(listKey);
    // The four entries are "x", 1.0 and one for each of the two list lookups.
    EXPECT_EQ(table.GetCount(), 4) << "list keys never match, each lookup appends";
    EXPECT_FALSE(table.HasKey(listKey));

    // As with lists, a negative index appends, here a pair with nil as key and value.
    cl_ArgTable::Pair* pair = table.Get(-1);
    EXPECT_TRUE(pair->first.IsNil() && pair->second.IsNil());
    EXPECT_EQ(table.GetCount(), 5);
    // Five pairs have the indexes 0 to 4; the first one added is still at 0.
    EXPECT_EQ(table.Get(5), nullptr);
    EXPECT_EQ(table.Get(0)->first.GetString(), "x");

    cl_ArgTable copy(table);
    // The copy has its own values: 8 is written there and the original keeps 7.
    copy.GetValue("x")->SetInt(8);
    EXPECT_EQ(table.GetValue("x")->GetInt(), 7);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
}
