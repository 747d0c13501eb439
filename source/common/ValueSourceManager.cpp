/*
 * Owns named float sources, drives them from the clock and makes them available to commands and
 * XML data. LoadFromXml turns each usable "float" element into a source through CreateFromXml and
 * stores it with AddFloatSource; RemoveByXml deletes by the same names. Modifiers and operators
 * look their inputs up by name while being created, so those inputs must already be registered,
 * for example by standing earlier in the same XML. Deletion takes a source out of the map before
 * destroying it, because its destructor calls listeners.
 */
#include "common/ValueSourceManager.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"

namespace {

bool GetValueCmd(cl_ValueSourceManager& self, cl_CommandArgs& args)
{
    args.AddResult()->SetDouble(self.GetFloat(args.Str(0)));
    return false;
}

bool SetValueCmd(cl_ValueSourceManager& self, cl_CommandArgs& args)
{
    // The cast yields null both for an unknown name and for a source that cannot be set, so either
    // case does nothing.
    if (auto* settable = dynamic_cast<cl_SettableFloat*>(self.GetFloatSource(args.Str(0))))
        settable->SetValue(static_cast<float>(args.Double(1)));
    return false;
}

bool SetActiveCmd(cl_ValueSourceManager& self, cl_CommandArgs& args)
{
    // The flag is stored as a float, 1 or 0; Update compares it with 0.
    if (cl_FloatSource* source = self.GetFloatSource(args.Str(0)))
        source->SetActive(args.Bool(1) ? 1.0f : 0.0f);
    return false;
}

const st_CommandRow<cl_ValueSourceManager> s_Rows[] = {
    {"GetValue", GetValueCmd},
    {"SetValue", SetValueCmd},
    {"SetActive", SetActiveCmd},
};
// One constant table serves all managers; the instance concerned is passed in with each Execute.
const cl_CommandTable<cl_ValueSourceManager> s_Commands("valuemanager", s_Rows, OTHERCMD_IGNORED);

// The attribute as a float, or the fallback when it is absent or not a number.
float ReadFloat(const TiXmlElement* element, const char* name, float fallback)
{
    // TinyXML reports a missing attribute and a wrong type with different codes; anything but
    // success takes the fallback.
    double value = 0.0;
    if (element && element->QueryDoubleAttribute(name, &value) == TIXML_SUCCESS)
        return static_cast<float>(value);
    return fallback;
}

// As ReadFloat, with a warning when the attribute is missing; the data should always give it.
float ReadExpectedFloat(const TiXmlElement* element, const char* name, float fallback, const std::string& source)
{
    // Only absence is warned about; an attribute that is present but not a number takes the
    // fallback silently.
    if (!element || !element->Attribute(name))
        LOG_WARNING("Value source '%s' lacks the parameter '%s'; using %g.", source.c_str(), name, fallback);
    return ReadFloat(element, name, fallback);
}

// The string belongs to the element, so the pointer holds only while that attribute exists. A null
// element simply has no attributes, which spares callers a check for missing "params".
const std::string* Attr(const TiXmlElement* element, const char* name)
{
    return element ? element->Attribute(std::string(name)) : nullptr;
}

} // namespace

cl_ValueSourceManager::cl_ValueSourceManager() : m_Random(DefaultRandomFunction())
{
    RegisterClockListenerIfAny(this, "default", 0);
    RegisterCmdReceiverIfAny(this, "valuemanager");
}

cl_ValueSourceManager::~cl_ValueSourceManager()
{
    // Commands and clock ticks are cut off before the sources are destroyed, so neither reaches a
    // half-emptied manager.
    UnRegisterCmdReceiverIfAny("valuemanager");
    UnregisterClockListenerIfAny(this);
    DeleteAll();
}

void cl_ValueSourceManager::Update(float dt)
{
    for (auto& entry : m_Sources) {
        cl_FloatSource* source = entry.second.get();
        // An inactive source is still updated, but with a step of 0, so its time stands still.
        // Listeners run inside this loop and must not delete the source being updated, since the
        // loop still stands on its entry.
        source->Update(source->GetActive() != 0.0f ? dt : 0.0f);
    }
}

bool cl_ValueSourceManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}

void cl_ValueSourceManager::AddFloatSource(const std::string& name, std::unique_ptr<cl_FloatSource> source)
{
    // Refused before the Delete below, so a null pointer does not cost the name its present
    // source.
    if (!source) {
        LOG_ERROR("Can't add a NULL ptr, stupid!");
        return;
    }
    // The old one goes first, so its listeners hear of it before the name means the new one.
    Delete(name);
    m_Sources[name] = std::move(source);
}

cl_FloatSource* cl_ValueSourceManager::GetFloatSource(const std::string& name) const
{
    const auto it = m_Sources.find(name);
    return it == m_Sources.end() ? nullptr : it->second.get();
}

// An unknown name reads as 0, which a caller cannot tell from a source whose value is 0.
float cl_ValueSourceManager::GetFloat(const std::string& name) const
{
    const cl_FloatSource* source = GetFloatSource(name);
    return source ? source->GetValue() : 0.0f;
}

void cl_ValueSourceManager::Delete(const std::string& name)
{
    const auto it = m_Sources.find(name);
    if (it == m_Sources.end())
        return;
    // Out of the map before it dies, so listeners that look names up meanwhile find nothing.
    std::unique_ptr<cl_FloatSource> source = std::move(it->second);
    m_Sources.erase(it);
}

void cl_ValueSourceManager::Delete(cl_FloatSource* source)
{
    for (auto it = m_Sources.begin(); it != m_Sources.end(); ++it) {
        if (it->second.get() == source) {
            // The iterator is invalid after the erase, so the search ends here; the source itself
            // dies on return, when it is no longer in the map.
            std::unique_ptr<cl_FloatSource> doomed = std::move(it->second);
            m_Sources.erase(it);
            return;
        }
    }
}

void cl_ValueSourceManager::DeleteAll()
{
    // Sources may listen to each other; each dies out of the map.
    while (!m_Sources.empty()) {
        // Starts from the beginning each time instead of keeping an iterator, because listeners
        // called by the dying source may delete further entries.
        std::unique_ptr<cl_FloatSource> source = std::move(m_Sources.begin()->second);
        m_Sources.erase(m_Sources.begin());
    }
}

bool cl_ValueSourceManager::LoadFromXml(TiXmlElement* element)
{
    // The element passed in must be the "valuesources" node itself, not its parent.
    if (!element || element->ValueStr() != "valuesources") {
        LOG_ERROR("Couldn't load valuesources from xml - valuesources node expected.");
        return false;
    }
    for (TiXmlElement* child = element->FirstChildElement("float"); child; child = child->NextSiblingElement("float")) {
        const std::string* name = child->Attribute(std::string("name"));
        const std::string* type = child->Attribute(std::string("type"));
        if (!name) {
            LOG_WARNING("A value source without a name is skipped.");
            continue;
        }
        if (type) {
            // When nothing could be made, AddFloatSource is not called and a source already
            // registered under the name stays.
            if (std::unique_ptr<cl_FloatSource> source = CreateFromXml(child, *name, *type))
                AddFloatSource(*name, std::move(source));
        } else {
            LOG_WARNING("Value source '%s' has no type; nothing is made.", name->c_str());
        }
        const std::string* active = child->Attribute(std::string("active"));
        // Only the exact text "false" switches a source off; other spellings such as "0" or
        // "False" have no effect.
        if (active && *active == "false")
            if (cl_FloatSource* source = GetFloatSource(*name))
                source->SetActive(0.0f);
    }
    return true;
}

std::unique_ptr<cl_FloatSource> cl_ValueSourceManager::CreateFromXml(TiXmlElement* floatElement,
                                                                     const std::string& name, const std::string& type)
{
    // A missing "params" child reads as one without attributes: every parameter takes its default.
    TiXmlElement* params = floatElement->FirstChildElement("params");
    // Type names are matched exactly, case included. An unknown type falls through to the end and
    // gives null without a log entry.
    if (type == "static")
        return std::make_unique<cl_StaticFloat>(ReadFloat(params, "value", 0.0f));
    if (type == "time")
        return std::make_unique<cl_FloatTime>();
    // With the default frequency of 0 the period becomes infinite, so the noise stays at its first
    // random point. Each noise source gets its own copy of the random function.
    if (type == "noise")
        return std::make_unique<cl_FloatNoise>(ReadFloat(params, "min", 0.0f), ReadFloat(params, "max", 0.0f),
                                               ReadFloat(params, "freq", 0.0f), m_Random);
    if (type == "sine" || type == "cosine") {
        const float freq = ReadFloat(params, "freq", 1.0f);
        const float amp = ReadFloat(params, "amp", 1.0f);
        // The offset defaults to 1, not 0, so a wave with default parameters swings between 0 and
        // 2.
        const float offset = ReadFloat(params, "offset", 1.0f);
        const float phase = ReadFloat(params, "phase", 0.0f);
        if (type == "sine")
            return std::make_unique<cl_FloatSine>(amp, freq, phase, offset);
        return std::make_unique<cl_FloatCosine>(amp, freq, phase, offset);
    }
    if (type == "unstablenoise") {
        const std::string* defaultOnDown = Attr(params, "defaultondown");
        // Function arguments have no fixed order of evaluation, so warnings for several missing
        // parameters may appear in any order.
        return std::make_unique<cl_UnstableFloatNoise>(
            ReadExpectedFloat(params, "min", 0.0f, name), ReadExpectedFloat(params, "max", 0.0f, name),
            ReadExpectedFloat(params, "freq", 0.0f, name), ReadExpectedFloat(params, "mindowntime", 0.0f, name),
            ReadExpectedFloat(params, "maxdowntime", 0.0f, name), ReadExpectedFloat(params, "uptime", 1.0f, name),
            defaultOnDown && *defaultOnDown == "true", ReadFloat(params, "default", 0.0f), m_Random);
    }
    if (type == "modifier") {
        const std::string* src = Attr(params, "src");
        cl_FloatSource* input = src ? GetFloatSource(*src) : nullptr;
        // A modifier without an input would have nothing to follow, so none is made when "src" is
        // absent or names no registered source.
        if (!input)
            return nullptr;
        return std::make_unique<cl_FloatModifier>(input, ReadFloat(params, "constant", 0.0f),
                                                  ReadFloat(params, "linear", 0.0f),
                                                  ReadFloat(params, "quadratic", 0.0f), ReadFloat(params, "cubic", 0.0f));
    }
    if (type == "operator")
        return CreateOperator(params);
    return nullptr;
}

std::unique_ptr<cl_FloatSource> cl_ValueSourceManager::CreateOperator(TiXmlElement* params)
{
    const std::string* opName = Attr(params, "op");
    // A missing or unknown operator becomes OP_NONE; the operator is still created, but it
    // computes no result.
    const cl_FloatOperator::en_Operator op =
        opName ? cl_FloatOperator::ParseOperator(*opName) : cl_FloatOperator::OP_NONE;
    const std::string* src1 = Attr(params, "src1");
    const std::string* src2 = Attr(params, "src2");
    if (!src1)
        return nullptr;
    // With "src1" alone the operand must be a registered source; a number is not accepted here,
    // unlike in the form with two operands.
    if (!src2) {
        cl_FloatSource* source = GetFloatSource(*src1);
        if (!source)
            return nullptr;
        return std::make_unique<cl_FloatOperator>(source, op);
    }
    // Each operand: a number, else a registered source, else the constant 0.
    struct Operand {
        cl_FloatSource* source = nullptr;
        float constant = 0.0f;
    } operands[2];
    const char* names[2] = {"src1", "src2"};
    const std::string* texts[2] = {src1, src2};
    for (int i = 0; i < 2; ++i) {
        double number = 0.0;
        // The number is tried first, so a source whose name reads as a number cannot be used as an
        // operand. With src1="3" and src2="wind", the first becomes the constant 3 and the second
        // the source "wind".
        if (params->QueryDoubleAttribute(names[i], &number) == TIXML_SUCCESS)
            operands[i].constant = static_cast<float>(number);
        else
            operands[i].source = GetFloatSource(*texts[i]);
    }
    // At least one operand has to be a source; two constants would never change, so they give
    // null. An operand naming an unknown source counts as the constant 0 here.
    if (operands[0].source && operands[1].source)
        return std::make_unique<cl_FloatOperator>(operands[0].source, operands[1].source, op);
    if (operands[0].source)
        return std::make_unique<cl_FloatOperator>(operands[0].source, operands[1].constant, op);
    if (operands[1].source)
        return std::make_unique<cl_FloatOperator>(operands[0].constant, operands[1].source, op);
    return nullptr;
}

bool cl_ValueSourceManager::RemoveByXml(TiXmlElement* element)
{
    if (!element || element->ValueStr() != "valuesources") {
        LOG_ERROR("Couldn't remove valuesources from xml - valuesources node expected.");
        return false;
    }
    // Only the name matters, so the XML used for loading can be passed again for removal. Names
    // that are not registered are passed over by Delete.
    for (TiXmlElement* child = element->FirstChildElement("float"); child; child = child->NextSiblingElement("float"))
        if (const std::string* name = child->Attribute(std::string("name")))
            Delete(*name);
    return true;
}
