/*
 * Chooses the curve function of an Easing by pointer or by name and stores it with the start
 * value, the change and the duration. Names go through one shared table, and whatever cannot be
 * resolved ends up linear, so m_Function is not left null by the code here.
 */
#include "common/Easing.h"
#include <map>

namespace {
const std::map<std::string, Easing::EasingFunction>& NamedFunctions()
{
    // Built on the first call, so lookups do not depend on the initialisation order of other
    // source files.
    static const std::map<std::string, Easing::EasingFunction> table = {
        {"easeInQuad", &Quad::easeIn},       {"easeOutQuad", &Quad::easeOut},       {"easeInOutQuad", &Quad::easeInOut},
        {"easeInCubic", &Cubic::easeIn},     {"easeOutCubic", &Cubic::easeOut},     {"easeInOutCubic", &Cubic::easeInOut},
        {"easeInQuart", &Quart::easeIn},     {"easeOutQuart", &Quart::easeOut},     {"easeInOutQuart", &Quart::easeInOut},
        {"easeInQuint", &Quint::easeIn},     {"easeOutQuint", &Quint::easeOut},     {"easeInOutQuint", &Quint::easeInOut},
        {"easeInCirc", &Circ::easeIn},       {"easeOutCirc", &Circ::easeOut},       {"easeInOutCirc", &Circ::easeInOut},
        {"easeInSine", &Sine::easeIn},       {"easeOutSine", &Sine::easeOut},       {"easeInOutSine", &Sine::easeInOut},
        {"easeInBack", &Back::easeIn},       {"easeOutBack", &Back::easeOut},       {"easeInOutBack", &Back::easeInOut},
        {"easeInElastic", &Elastic::easeIn}, {"easeOutElastic", &Elastic::easeOut}, {"easeInOutElastic", &Elastic::easeInOut},
        {"easeInBounce", &Bounce::easeIn},   {"easeOutBounce", &Bounce::easeOut},   {"easeInOutBounce", &Bounce::easeInOut},
    };
    return table;
}
}  // namespace

Easing::Easing(EasingFunction function, float duration, float begin, float change)
    : m_Function(function ? function : &Linear::easeIn), m_Begin(begin), m_Change(change), m_Duration(duration)
{
}

Easing::Easing(const std::string& name, float duration, float begin, float change)
    : m_Function(&Linear::easeIn), m_Begin(begin), m_Change(change), m_Duration(duration)
{
    // Replaces the linear preset if the name is in the table.
    SetEasingType(name);
}

void Easing::SetEasingType(const std::string& name)
{
    // Names are case-sensitive. An unknown one selects linear and is not logged; begin, change and
    // duration stay as they are.
    auto it = NamedFunctions().find(name);
    m_Function = (it != NamedFunctions().end()) ? it->second : &Linear::easeIn;
}
