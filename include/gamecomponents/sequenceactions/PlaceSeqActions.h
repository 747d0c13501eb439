#pragma once
#include <string>
#include "assets/cl_SeqAction.h"

// Puts an item or a character ("objref") at a place ("poshelper": a location name, "avatar" the
// avatar's node, "" or "void" out of the scene) at once. Without an avatar, "avatar" leaves the
// object where it is.
class cl_PlaceAction : public cl_SeqAction {
public:
    explicit cl_PlaceAction(TiXmlElement* element);
    static std::string GetStaticType() { return "PlaceAction"; }
    std::string GetType() override { return GetStaticType(); }
    void ToXml(TiXmlElement* element) override;
    void Start() override;

    const std::string& GetObjectId() const { return m_ObjectId; }
    const std::string& GetPositionHelper() const { return m_PositionHelper; }

private:
    void LogUnresolved();

    std::string m_ObjectId;
    std::string m_PositionHelper;
};

// Puts a scene object ("charref", the avatar by default) at the origin of an animation at once.
class cl_PlaceAtAnimoAction : public cl_SeqAction {
public:
    explicit cl_PlaceAtAnimoAction(TiXmlElement* element);
    static std::string GetStaticType() { return "PlaceAtAnimoAction"; }
    std::string GetType() override { return GetStaticType(); }
    void ToXml(TiXmlElement* element) override;
    void Start() override;

    const std::string& GetObjectId() const { return m_ObjectId; }
    const std::string& GetAnimationName() const { return m_AnimationName; }

private:
    std::string m_ObjectId;
    std::string m_AnimationName;
};
