/*
 * Implements a value that can be nil, a number, a bool, text, a pointer, a list or a table, along
 * with the list and table containers made of such values. m_Type tells what is held: text lives in
 * m_Text, the other kinds in m_Value. Lists and tables are owned and copied deeply, so copying and
 * releasing turn on m_Type. Reading a value as a kind it can't be converted to logs a warning and
 * yields a neutral result. Tables are searched pair by pair from the front.
 */
#include "common/Argument.h"
#include <climits>
#include <cmath>
#include <cstring>
#include "common/CommonIncludes.h"
#include "common/Logger.h"

// Converts without leaving the range of int, where a plain cast would be undefined. 2.9 becomes 2,
// -2.9 becomes -2 and 3e9 becomes INT_MAX. NaN needs its own test, since it fails both range
// comparisons and would reach the cast.
int ArgDoubleToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

cl_Argument::cl_Argument(const cl_Argument& other)
{
    CopyFrom(other);
}

cl_Argument::cl_Argument(cl_Argument&& other) noexcept
{
    MoveFrom(other);
}

cl_Argument& cl_Argument::operator=(const cl_Argument& other)
{
    if (this != &other) {
        // Copy first: other may live inside the list or table we release.
        cl_Argument copy(other);
        Delete();
        MoveFrom(copy);
    }
    return *this;
}

cl_Argument& cl_Argument::operator=(cl_Argument&& other) noexcept
{
    if (this != &other) {
        // Take the value out first: other may be an element of the list or table that Delete()
        // frees.
        cl_Argument taken(std::move(other));
        Delete();
        MoveFrom(taken);
    }
    return *this;
}

cl_Argument::~cl_Argument()
{
    Delete();
}

void cl_Argument::CopyFrom(const cl_Argument& other)
{
    // Expects a target that owns nothing, as the old m_Value is overwritten without being freed.
    // Copying m_Value shares the source's list or table for a moment, until the lines below put a
    // copy of our own in its place. A TYPE_PTR value stays shared.
    m_Type = other.m_Type;
    m_Value = other.m_Value;
    m_Text = other.m_Text;
    if (m_Type == TYPE_LIST)
        m_Value.list = new cl_ArgList(*other.m_Value.list);
    else if (m_Type == TYPE_TABLE)
        m_Value.table = new cl_ArgTable(*other.m_Value.table);
}

void cl_Argument::MoveFrom(cl_Argument& other) noexcept
{
    m_Type = other.m_Type;
    m_Value = other.m_Value;
    m_Text = std::move(other.m_Text);
    // The source must turn nil, or both objects would delete the same list or table.
    other.m_Type = TYPE_NIL;
    other.m_Value.p = nullptr;
    other.m_Text.clear();
}

void cl_Argument::Delete()
{
    if (m_Type == TYPE_LIST)
        delete m_Value.list;
    else if (m_Type == TYPE_TABLE)
        delete m_Value.table;
    m_Type = TYPE_NIL;
    m_Value.p = nullptr;
    m_Text.clear();
}

void cl_Argument::SetString(const char* value)
{
    // Null is stored as empty text, not as nil.
    if (!value)
        value = "";
    SetString(value, std::strlen(value));
}

void cl_Argument::SetString(const char* value, size_t length)
{
    // An argument used again mostly gets the text it had (a command's ids and names).
    if (m_Type == TYPE_STRING && m_Text.size() == length && m_Text.compare(0, length, value, length) == 0)
        return;
    if (m_Type == TYPE_LIST || m_Type == TYPE_TABLE) {
        // Copy before releasing: value may point into the list or table we own.
        std::string text(value, length);
        Delete();
        m_Text = std::move(text);
    } else {
        // assign copes with value pointing into our own text, and keeps the
        // storage an argument that is used again already has.
        m_Text.assign(value, length);
        m_Value.p = nullptr;
    }
    m_Type = TYPE_STRING;
}

void cl_Argument::SetPtr(void* value)
{
    ReleaseValue();
    m_Type = TYPE_PTR;
    // The pointer is not owned: Delete() frees just lists and tables.
    m_Value.p = value;
}

void cl_Argument::SetList()
{
    // Allocated before the old value goes, so a failed allocation leaves the argument as it was.
    // An existing list is replaced by an empty one, not reused.
    cl_ArgList* list = new cl_ArgList();
    Delete();
    m_Type = TYPE_LIST;
    m_Value.list = list;
}

void cl_Argument::SetTable()
{
    cl_ArgTable* table = new cl_ArgTable();
    Delete();
    m_Type = TYPE_TABLE;
    m_Value.table = table;
}

int cl_Argument::IntOfOtherKind() const
{
    // Callers must deal with TYPE_INT themselves, as it would end in the warning here.
    if (m_Type == TYPE_DOUBLE)
        return ArgDoubleToInt(m_Value.d);
    LOG_WARNING("Stored data-type is not an 'int' (nor a 'double').");
    return 0;
}

double cl_Argument::DoubleOfOtherKind() const
{
    if (m_Type == TYPE_INT)
        return static_cast<double>(m_Value.i);
    LOG_WARNING("Stored data-type is not a 'double' (nor an 'int').");
    return 0.0;
}

bool cl_Argument::BoolOfOtherKind() const
{
    // Numbers are not converted, so an int 1 read this way gives false.
    LOG_WARNING("Stored data-type is not a 'bool'.");
    return false;
}

const std::string& cl_Argument::StringOfOtherKind() const
{
    // Static because a reference is returned and must outlive the call.
    static const std::string s_Empty;
    LOG_WARNING("Stored data-type is not a 'string'.");
    return s_Empty;
}

void* cl_Argument::GetPtr() const
{
    if (m_Type == TYPE_PTR)
        return m_Value.p;
    LOG_WARNING("Stored data-type is not an pointer.");
    return nullptr;
}

cl_ArgList* cl_Argument::GetList() const
{
    if (m_Type == TYPE_LIST)
        return m_Value.list;
    LOG_WARNING("Stored data-type is not an list.");
    return nullptr;
}

cl_ArgTable* cl_Argument::GetTable() const
{
    if (m_Type == TYPE_TABLE)
        return m_Value.table;
    LOG_WARNING("Stored data-type is not an table.");
    return nullptr;
}

bool cl_Argument::operator==(const cl_Argument& other) const
{
    // Kinds must match exactly: int 1 and double 1.0 differ, and so they are separate keys in a
    // table.
    if (m_Type != other.m_Type)
        return false;
    switch (m_Type) {
    case TYPE_NIL:
        return true;
    case TYPE_INT:
        return m_Value.i == other.m_Value.i;
    case TYPE_DOUBLE:
        return m_Value.d == other.m_Value.d;
    case TYPE_STRING:
        return m_Text == other.m_Text;
    case TYPE_BOOL:
        return m_Value.b == other.m_Value.b;
    case TYPE_PTR:
        return m_Value.p == other.m_Value.p;
    default:
        // Lists and tables never match, not even themselves.
        return false;
    }
}

std::string cl_Argument::ToString() const
{
    switch (m_Type) {
    case TYPE_NIL:
        return "nil";
    case TYPE_INT:
        return string_format("%i", m_Value.i);
    case TYPE_DOUBLE:
        return string_format("%f", m_Value.d);
    case TYPE_STRING:
        return string_format("'%s'", m_Text.c_str());
    case TYPE_BOOL:
        return m_Value.b ? "true" : "false";
    case TYPE_PTR:
        return "<ptr>";
    case TYPE_LIST:
        return m_Value.list->ToString();
    case TYPE_TABLE:
        return m_Value.table->ToString();
    default:
        return "INVALID ARGUMENT";
    }
}

std::string cl_ArgList::ToString() const
{
    // The int 1 and the text a print as (1, 'a'); nested lists and tables recurse through
    // cl_Argument::ToString().
    std::string joined;
    for (size_t i = 0; i < m_Args.size(); ++i) {
        if (i > 0)
            joined += ", ";
        joined += m_Args[i].ToString();
    }
    return string_format("(%s)", joined.c_str());
}

cl_ArgTable::Pair* cl_ArgTable::Get(int index)
{
    // A negative index appends an empty pair and returns it, while an index past the end gives
    // null. The const overload can't append and gives null for both.
    if (index < 0) {
        m_Pairs.emplace_back();
        return &m_Pairs.back();
    }
    if (index >= GetCount())
        return nullptr;
    return &m_Pairs[index];
}

const cl_ArgTable::Pair* cl_ArgTable::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_Pairs[index];
}

// Adds a missing key with a nil value, so even a lookup can grow the table; HasKey() tests without
// adding. List and table keys never compare equal, so each call with one appends another pair.
cl_Argument* cl_ArgTable::GetValue(const cl_Argument& key)
{
    for (Pair& pair : m_Pairs) {
        if (pair.first == key)
            return &pair.second;
    }
    // Copy the key before appending: it may live inside this table.
    cl_Argument keyCopy(key);
    m_Pairs.emplace_back(std::move(keyCopy), cl_Argument());
    return &m_Pairs.back().second;
}

cl_Argument* cl_ArgTable::GetValue(const std::string& key)
{
    cl_Argument arg;
    arg.SetString(key);
    return GetValue(arg);
}

cl_Argument* cl_ArgTable::GetValue(int key)
{
    cl_Argument arg;
    arg.SetInt(key);
    return GetValue(arg);
}

bool cl_ArgTable::HasKey(const cl_Argument& key) const
{
    for (const Pair& pair : m_Pairs) {
        if (pair.first == key)
            return true;
    }
    return false;
}

bool cl_ArgTable::HasKey(const std::string& key) const
{
    cl_Argument arg;
    arg.SetString(key);
    return HasKey(arg);
}

bool cl_ArgTable::HasKey(int key) const
{
    cl_Argument arg;
    arg.SetInt(key);
    return HasKey(arg);
}

std::string cl_ArgTable::ToString() const
{
    std::string joined;
    for (size_t i = 0; i < m_Pairs.size(); ++i) {
        if (i > 0)
            joined += ", ";
        // A table whose key x holds the int 1 prints as {['x']=1}.
        joined += string_format("[%s]=%s", m_Pairs[i].first.ToString().c_str(), m_Pairs[i].second.ToString().c_str());
    }
    return string_format("{%s}", joined.c_str());
}
