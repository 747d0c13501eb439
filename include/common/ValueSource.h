#pragma once
#include <functional>
#include <string>
#include "common/cl_ListenerList.h"

class cl_FloatSource;

class IFloatSourceListener {
public:
    virtual void ValueChanged(cl_FloatSource* source, float oldValue, float newValue) = 0;
    // Called from the source's destructor: forget the pointer.
    virtual void FloatSourceDeleted(cl_FloatSource* source) = 0;

protected:
    ~IFloatSourceListener() = default;
};

// Draws a whole number in 0 .. 2^31 - 1, like the C library's rand.
typedef std::function<int()> RandomFunction;
RandomFunction DefaultRandomFunction();

// A named float signal; tells its listeners whenever its value changes.
class cl_FloatSource {
public:
    cl_FloatSource() = default;
    cl_FloatSource(const cl_FloatSource&) = delete;
    cl_FloatSource& operator=(const cl_FloatSource&) = delete;
    virtual ~cl_FloatSource();
    virtual void Update(float dt) {}

    // Notifies only on a change; NaN never equals, so it always notifies.
    void Set(float value);
    float GetValue() const { return m_Value; }

    void AddListener(IFloatSourceListener* listener) { m_Listeners.AddOnce(listener); }
    void RemoveListener(IFloatSourceListener* listener) { m_Listeners.Remove(listener); }
    bool HasListener(const IFloatSourceListener* listener) const { return m_Listeners.Contains(listener); }
    size_t GetListenerCount() const { return m_Listeners.GetSize(); }

    float GetActive() const { return m_Active; }
    void SetActive(float active) { m_Active = active; }

protected:
    cl_ListenerList<IFloatSourceListener> m_Listeners;
    float m_Value = 0.0f;
    float m_Active = 1.0f;
};

// A source whose value scripts may set.
class cl_SettableFloat : public cl_FloatSource {
public:
    virtual void SetValue(float value) { Set(value); }
};

class cl_StaticFloat : public cl_SettableFloat {
public:
    explicit cl_StaticFloat(float value) { m_Value = value; }
};

// Seconds accumulated since creation.
class cl_FloatTime : public cl_SettableFloat {
public:
    void Update(float dt) override { Set(m_Value + dt); }
};

// sin((time + phase) * freq) * amp + offset; freq in radians per second.
class cl_FloatSine : public cl_SettableFloat {
public:
    cl_FloatSine(float amp, float freq, float phase, float offset)
        : m_Amp(amp), m_Freq(freq), m_Phase(phase), m_Offset(offset)
    {
    }
    void Update(float dt) override;
    // Restarts the wave at the given time.
    void SetValue(float time) override;

protected:
    virtual float Wave(float angle) const;

    float m_Amp;
    float m_Freq;
    float m_Time = 0.0f;
    float m_Phase;
    float m_Offset;
};

class cl_FloatCosine : public cl_FloatSine {
public:
    using cl_FloatSine::cl_FloatSine;

protected:
    float Wave(float angle) const override;
};

// Random targets in [min, max] joined by cosine-shaped blends, one target per period.
class cl_FloatNoise : public cl_FloatSource {
public:
    cl_FloatNoise(float min, float max, float freq, RandomFunction random = DefaultRandomFunction());
    void Update(float dt) override;

    void SetBounds(float min, float max);
    void SetFrequency(float freq) { m_Period = 1.0f / freq; }

    float GetFrom() const { return m_From; }
    float GetTo() const { return m_To; }
    // 0 at t = 0 gives from, 1 gives to.
    static float Interpolate(float from, float to, float t);

protected:
    float RandomValue();

    RandomFunction m_Random;
    int m_Interpolation = 0;  // cosine; the only kind
    float m_Min;
    float m_Max;
    float m_From = 0.0f;
    float m_To = 0.0f;
    float m_Elapsed = 0.0f;
    float m_Period;
};

// Noise that drops out for random pauses; during a pause it holds its value, or a default.
class cl_UnstableFloatNoise : public cl_FloatNoise {
public:
    cl_UnstableFloatNoise(float min, float max, float freq, float minDownTime, float maxDownTime, float upTime,
                          bool defaultOnDown, float defaultValue, RandomFunction random = DefaultRandomFunction());
    void Update(float dt) override;
    bool IsUp() const { return m_Up; }

private:
    bool m_Up = true;
    float m_PhaseTimer;
    float m_MinDownTime;
    float m_MaxDownTime;
    float m_UpTime;
    bool m_DefaultOnDown;
    float m_Default;
};

// ((x * cubic + quadratic) * x + linear) * x + constant of its input.
class cl_FloatModifier : public cl_FloatSource, public IFloatSourceListener {
public:
    cl_FloatModifier(cl_FloatSource* input, float constant, float linear, float quadratic, float cubic);
    ~cl_FloatModifier() override;

    void ValueChanged(cl_FloatSource* source, float oldValue, float newValue) override;
    void FloatSourceDeleted(cl_FloatSource* source) override;
    cl_FloatSource* GetInput() const { return m_Input; }

private:
    float m_Constant;
    float m_Linear;
    float m_Quadratic;
    float m_Cubic;
    cl_FloatSource* m_Input;
};

// Arithmetic on one or two operands, each a source (followed) or a constant.
class cl_FloatOperator : public cl_FloatSource, public IFloatSourceListener {
public:
    enum en_Operator {
        OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_POW, OP_MIN, OP_MAX, OP_MOD, OP_ABS, OP_INV, OP_SQRT, OP_NONE
    };

    cl_FloatOperator(cl_FloatSource* source1, cl_FloatSource* source2, en_Operator op);
    cl_FloatOperator(cl_FloatSource* source1, float constant2, en_Operator op);
    cl_FloatOperator(float constant1, cl_FloatSource* source2, en_Operator op);
    // Reads 0 until source 1 first changes.
    cl_FloatOperator(cl_FloatSource* source1, en_Operator op);
    ~cl_FloatOperator() override;

    void ValueChanged(cl_FloatSource* source, float oldValue, float newValue) override;
    void FloatSourceDeleted(cl_FloatSource* source) override;

    // Lower-cased name to operator; an unknown name gives OP_NONE.
    static en_Operator ParseOperator(const std::string& name);
    // False for OP_NONE (no result).
    static bool Apply(en_Operator op, float a, float b, float& result);

private:
    void Listen();
    void Recompute();

    en_Operator m_Operator;
    float m_Operand1 = 0.0f;
    cl_FloatSource* m_Source1 = nullptr;
    float m_Operand2 = 0.0f;
    cl_FloatSource* m_Source2 = nullptr;
};
