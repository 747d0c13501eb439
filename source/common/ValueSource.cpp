/*
 * Float values that change over time and pass their changes on to listeners. Sine, cosine and
 * noise compute a value in Update and hand it to Set, which notifies only on a real change.
 * Modifiers and operators are listeners themselves and recompute in ValueChanged, so one change
 * runs through a whole chain within the same call. The links are raw pointers: a dying source
 * announces itself through FloatSourceDeleted, and a dying modifier or operator first unsubscribes
 * from its inputs.
 */
#include "common/ValueSource.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

RandomFunction DefaultRandomFunction()
{
    return [] { return std::rand(); };
}

cl_FloatSource::~cl_FloatSource()
{
    // The derived parts are already destroyed here, so listeners may use the pointer only to
    // recognise the source or as a plain cl_FloatSource.
    m_Listeners.Notify([this](IFloatSourceListener* listener) { listener->FloatSourceDeleted(this); });
    m_Listeners.Clear();
}

void cl_FloatSource::Set(float value)
{
    if (value == m_Value)
        return;
    const float old = m_Value;
    // Stored before notifying, so a listener that reads the source back already sees the new
    // value.
    m_Value = value;
    if (!m_Listeners.IsEmpty())
        m_Listeners.Notify([&](IFloatSourceListener* listener) { listener->ValueChanged(this, old, value); });
}

void cl_FloatSine::Update(float dt)
{
    m_Time += dt;
    // The phase is added to the time before the frequency is applied, so it is a time shift and
    // not an angle: time 1, phase 0.5 and frequency 2 give Wave(3).
    Set(Wave((m_Time + m_Phase) * m_Freq) * m_Amp + m_Offset);
}

void cl_FloatSine::SetValue(float time)
{
    // Sets the clock, not the output; the zero step then recomputes the value for that time.
    m_Time = time;
    Update(0.0f);
}

float cl_FloatSine::Wave(float angle) const { return std::sin(angle); }
float cl_FloatCosine::Wave(float angle) const { return std::cos(angle); }

cl_FloatNoise::cl_FloatNoise(float min, float max, float freq, RandomFunction random)
    : m_Random(random ? std::move(random) : DefaultRandomFunction()), m_Min(min), m_Max(max), m_Period(1.0f / freq)
{
    m_From = RandomValue();
    m_To = RandomValue();
}

float cl_FloatNoise::RandomValue()
{
    const double r = static_cast<double>(m_Random());
    // A draw of 0 gives m_Min and 2147483647 gives m_Max. The arithmetic is in double because a
    // float cannot hold such large integers exactly.
    return static_cast<float>(m_Min + (static_cast<double>(m_Max) - m_Min) * (r / 2147483647.0));
}

float cl_FloatNoise::Interpolate(float from, float to, float t)
{
    // Cosine easing, flat at both ends so that successive stretches join smoothly. From 0 to 10, t
    // = 0.5 gives 5, but t = 0.25 gives about 1.46 instead of 2.5.
    const float e = 0.5f + 0.5f * std::cos((1.0f - t) * 3.14159265358979f);
    return (1.0f - e) * from + e * to;
}

void cl_FloatNoise::SetBounds(float min, float max)
{
    m_Min = min;
    m_Max = max;
    m_From = std::min(std::max(m_From, min), max);
}

void cl_FloatNoise::Update(float dt)
{
    m_Elapsed += dt;
    if (m_Elapsed > m_Period) {
        // Keeps the time left over: with a period of 0.5, an elapsed 1.2 becomes 0.2. Only one new
        // target is drawn, however many periods the step covered.
        m_Elapsed = std::fmod(m_Elapsed, m_Period);
        m_From = m_To;
        m_To = RandomValue();
    }
    Set(Interpolate(m_From, m_To, m_Elapsed / m_Period));
}

cl_UnstableFloatNoise::cl_UnstableFloatNoise(float min, float max, float freq, float minDownTime, float maxDownTime,
                                             float upTime, bool defaultOnDown, float defaultValue,
                                             RandomFunction random)
    : cl_FloatNoise(min, max, freq, std::move(random)), m_PhaseTimer(upTime), m_MinDownTime(minDownTime),
      m_MaxDownTime(maxDownTime), m_UpTime(upTime), m_DefaultOnDown(defaultOnDown), m_Default(defaultValue)
{
    m_Value = RandomValue();
}

void cl_UnstableFloatNoise::Update(float dt)
{
    m_PhaseTimer -= dt;
    // Up and down phases alternate, at most one switch per call. While down, the value rests at
    // the default or at wherever the noise stopped.
    if (m_PhaseTimer <= 0.0f) {
        const bool wasUp = m_Up;
        m_Up = !m_Up;
        if (wasUp) {
            if (m_DefaultOnDown)
                Set(m_Default);
            // Scales the draw to a fraction: down times 1 to 3 and a draw of 1073741824 give r =
            // 0.5 and a pause of 2.
            const float r = static_cast<float>(m_Random()) * (1.0f / 2147483648.0f);
            m_PhaseTimer = m_MinDownTime + (m_MaxDownTime - m_MinDownTime) * r;
        } else {
            m_PhaseTimer = m_UpTime;
        }
    }
    // The noise clock stands still while down, so the curve resumes where it was interrupted.
    if (m_Up)
        cl_FloatNoise::Update(dt);
}

cl_FloatModifier::cl_FloatModifier(cl_FloatSource* input, float constant, float linear, float quadratic, float cubic)
    : m_Constant(constant), m_Linear(linear), m_Quadratic(quadratic), m_Cubic(cubic), m_Input(input)
{
    if (m_Input)
        m_Input->AddListener(this);
}

cl_FloatModifier::~cl_FloatModifier()
{
    if (m_Input)
        m_Input->RemoveListener(this);
}

void cl_FloatModifier::ValueChanged(cl_FloatSource* source, float oldValue, float x)
{
    // The cubic polynomial in nested form: x = 2 with cubic 1, quadratic 2, linear 3 and constant
    // 4 gives ((2 + 2) * 2 + 3) * 2 + 4 = 26.
    Set(((x * m_Cubic + m_Quadratic) * x + m_Linear) * x + m_Constant);
}

void cl_FloatModifier::FloatSourceDeleted(cl_FloatSource* source)
{
    // Forgetting the input keeps the destructor from calling into a dead object; the last value
    // stays.
    if (source == m_Input)
        m_Input = nullptr;
}

cl_FloatOperator::cl_FloatOperator(cl_FloatSource* source1, cl_FloatSource* source2, en_Operator op)
    : m_Operator(op), m_Source1(source1), m_Source2(source2)
{
    m_Operand1 = source1 ? source1->GetValue() : 0.0f;
    m_Operand2 = source2 ? source2->GetValue() : 0.0f;
    Listen();
    Recompute();
}

cl_FloatOperator::cl_FloatOperator(cl_FloatSource* source1, float constant2, en_Operator op)
    : m_Operator(op), m_Source1(source1), m_Operand2(constant2)
{
    m_Operand1 = source1 ? source1->GetValue() : 0.0f;
    Listen();
    Recompute();
}

cl_FloatOperator::cl_FloatOperator(float constant1, cl_FloatSource* source2, en_Operator op)
    : m_Operator(op), m_Operand1(constant1), m_Source2(source2)
{
    m_Operand2 = source2 ? source2->GetValue() : 0.0f;
    Listen();
    Recompute();
}

cl_FloatOperator::cl_FloatOperator(cl_FloatSource* source1, en_Operator op)
    : m_Operator(op), m_Source1(source1), m_Operand2(1.0f)
{
    // With a single source the second operand is fixed at 1, and the result is first computed when
    // the source changes.
    m_Operand1 = source1 ? source1->GetValue() : 0.0f;
    Listen();
}

cl_FloatOperator::~cl_FloatOperator()
{
    if (m_Source1)
        m_Source1->RemoveListener(this);
    if (m_Source2)
        m_Source2->RemoveListener(this);
}

void cl_FloatOperator::Listen()
{
    if (m_Source1)
        m_Source1->AddListener(this);
    if (m_Source2)
        m_Source2->AddListener(this);
}

void cl_FloatOperator::ValueChanged(cl_FloatSource* source, float oldValue, float newValue)
{
    // Two separate tests, not an else, because one source may feed both operands.
    if (source == m_Source1)
        m_Operand1 = newValue;
    if (source == m_Source2)
        m_Operand2 = newValue;
    Recompute();
}

void cl_FloatOperator::FloatSourceDeleted(cl_FloatSource* source)
{
    // The operand keeps its last number, so the other source can still drive the result.
    if (source == m_Source1)
        m_Source1 = nullptr;
    if (source == m_Source2)
        m_Source2 = nullptr;
}

void cl_FloatOperator::Recompute()
{
    float result = 0.0f;
    // OP_NONE yields no result, and the current value is then left alone.
    if (Apply(m_Operator, m_Operand1, m_Operand2, result))
        Set(result);
}

bool cl_FloatOperator::Apply(en_Operator op, float a, float b, float& result)
{
    switch (op) {
    case OP_ADD: result = a + b; return true;
    case OP_SUB: result = a - b; return true;
    case OP_MUL: result = a * b; return true;
    case OP_DIV: result = a / b; return true;
    case OP_POW: result = std::pow(a, b); return true;
    case OP_MIN: result = std::min(a, b); return true;
    case OP_MAX: result = std::max(a, b); return true;
    case OP_MOD: result = std::fmod(a, b); return true;
    case OP_ABS: result = std::fabs(a); return true;
    case OP_INV: result = -a; return true;
    case OP_SQRT: result = std::sqrt(a); return true;
    case OP_NONE: break;
    }
    return false;
}

cl_FloatOperator::en_Operator cl_FloatOperator::ParseOperator(const std::string& name)
{
    static const char* const s_Names[] = {"add", "sub", "mul", "div", "pow", "min",
                                          "max", "mod", "abs", "inv", "sqrt"};
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The index in the table is the enum value, so names and enumerators must stay in the same
    // order, with OP_NONE right after the last one. Matching ignores case.
    for (int i = 0; i < OP_NONE; ++i)
        if (lower == s_Names[i])
            return static_cast<en_Operator>(i);
    return OP_NONE;
}
