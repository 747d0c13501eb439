#pragma once
#include <string>
#include <utility>
#include <vector>

class cl_ArgList;
class cl_ArgTable;

// A variant value: the currency of commands, event payloads, script globals
// and script results. Lists and tables are owned and copied deeply.
class cl_Argument {
public:
    // Type codes; receivers compare GetType() against these directly.
    enum {
        TYPE_NIL = 0,
        TYPE_INT = 1,
        TYPE_DOUBLE = 2,
        TYPE_STRING = 3,
        TYPE_BOOL = 4,
        TYPE_PTR = 5,
        TYPE_LIST = 6,
        TYPE_TABLE = 7,
    };

    cl_Argument() = default;
    cl_Argument(const cl_Argument& other);
    cl_Argument(cl_Argument&& other) noexcept;
    cl_Argument& operator=(const cl_Argument& other);
    cl_Argument& operator=(cl_Argument&& other) noexcept;
    virtual ~cl_Argument();

    int GetType() const { return m_Type; }
    bool IsNil() const { return m_Type == TYPE_NIL; }

    // Setters release the old value first (an owned list or table is deleted). The plain
    // kinds are set inline: commands set and read them on every call.
    void SetInt(int value)
    {
        ReleaseValue();
        m_Type = TYPE_INT;
        m_Value.i = value;
    }
    void SetDouble(double value)
    {
        ReleaseValue();
        m_Type = TYPE_DOUBLE;
        m_Value.d = value;
    }
    void SetBool(bool value)
    {
        ReleaseValue();
        m_Type = TYPE_BOOL;
        m_Value.b = value;
    }
    void SetString(const char* value);
    void SetString(const std::string& value) { SetString(value.c_str()); }
    // Exactly length bytes of value.
    void SetString(const char* value, size_t length);
    void SetPtr(void* value);
    void SetList();
    void SetTable();
    void Delete();

    // Readers never change the argument; an unfitting kind logs a warning and
    // gives the fallback (0, 0.0, false, "", null).
    int GetInt() const { return m_Type == TYPE_INT ? m_Value.i : IntOfOtherKind(); }
    double GetDouble() const { return m_Type == TYPE_DOUBLE ? m_Value.d : DoubleOfOtherKind(); }
    bool GetBool() const { return m_Type == TYPE_BOOL ? m_Value.b : BoolOfOtherKind(); }
    // The text stays valid until the argument changes.
    const std::string& GetString() const { return m_Type == TYPE_STRING ? m_Text : StringOfOtherKind(); }
    void* GetPtr() const;
    cl_ArgList* GetList() const;
    cl_ArgTable* GetTable() const;

    // Key equality: same kind and value; a NaN, a list or a table equals nothing.
    bool operator==(const cl_Argument& other) const;
    bool operator!=(const cl_Argument& other) const { return !(*this == other); }

    std::string ToString() const;

private:
    // Only lists and tables own memory; a string's text keeps its storage for the next value.
    void ReleaseValue()
    {
        if (m_Type == TYPE_LIST || m_Type == TYPE_TABLE)
            Delete();
        else
            m_Text.clear();
    }
    int IntOfOtherKind() const;
    double DoubleOfOtherKind() const;
    bool BoolOfOtherKind() const;
    const std::string& StringOfOtherKind() const;
    void CopyFrom(const cl_Argument& other);
    void MoveFrom(cl_Argument& other) noexcept;

    int m_Type = TYPE_NIL;
    union {
        int i;
        double d;
        bool b;
        void* p;
        cl_ArgList* list;
        cl_ArgTable* table;
    } m_Value{};
    std::string m_Text;
};

// Converts a double to int the way GetInt does: truncation toward zero,
// saturated at the int range, 0 for NaN.
int ArgDoubleToInt(double value);

// Ordered sequence of arguments held by value. Appending may move the stored
// arguments: a pointer from Get stays valid only until the next append or Clear.
class cl_ArgList {
public:
    cl_ArgList() = default;
    cl_ArgList(const cl_ArgList& other) = default;
    cl_ArgList& operator=(const cl_ArgList& other) = default;
    virtual ~cl_ArgList() = default;

    int GetCount() const { return static_cast<int>(m_Args.size()); }
    // Negative index: appends a nil argument and returns it. Past the end: null.
    cl_Argument* Get(int index)
    {
        if (index < 0) {
            m_Args.emplace_back();
            return &m_Args.back();
        }
        return index < GetCount() ? &m_Args[static_cast<size_t>(index)] : nullptr;
    }
    const cl_Argument* Get(int index) const
    {
        return index >= 0 && index < GetCount() ? &m_Args[static_cast<size_t>(index)] : nullptr;
    }
    void Clear() { m_Args.clear(); }
    // Removes the arguments from index count on; a list that short stays as it is.
    void Truncate(int count)
    {
        if (count >= 0 && count < GetCount())
            m_Args.resize(static_cast<size_t>(count));
    }
    std::string ToString() const;

private:
    std::vector<cl_Argument> m_Args;
};

// Ordered (key, value) pairs in insertion order; lookups scan from the first.
class cl_ArgTable {
public:
    typedef std::pair<cl_Argument, cl_Argument> Pair;

    cl_ArgTable() = default;
    cl_ArgTable(const cl_ArgTable& other) = default;
    cl_ArgTable& operator=(const cl_ArgTable& other) = default;
    virtual ~cl_ArgTable() = default;

    int GetCount() const { return static_cast<int>(m_Pairs.size()); }
    // Negative index: appends a (nil, nil) pair and returns it. Past the end: null.
    Pair* Get(int index);
    const Pair* Get(int index) const;

    // The value of the first pair whose key equals key; appends (key, nil)
    // when there is none and returns the new value.
    cl_Argument* GetValue(const cl_Argument& key);
    cl_Argument* GetValue(const std::string& key);
    cl_Argument* GetValue(const char* key) { return GetValue(std::string(key)); }
    cl_Argument* GetValue(int key);

    bool HasKey(const cl_Argument& key) const;
    bool HasKey(const std::string& key) const;
    bool HasKey(const char* key) const { return HasKey(std::string(key)); }
    bool HasKey(int key) const;

    void Clear() { m_Pairs.clear(); }
    std::string ToString() const;

private:
    std::vector<Pair> m_Pairs;
};
