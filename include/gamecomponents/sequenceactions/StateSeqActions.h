#pragma once
#include <string>
#include "assets/cl_SeqAction.h"

class TiXmlElement;

// Sets how far a character's eyes sweep by default.
class cl_EyeSweepAction : public cl_SeqAction {
public:
    explicit cl_EyeSweepAction(TiXmlElement* element);
    static std::string GetStaticType() { return "EyeSweepAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void ToXml(TiXmlElement* element) override;

private:
    std::string m_CharRef = "avatar";
    float m_Angle = 0.0f;
};

// Switches the visual state of an item or character: the state kept in the game state, its
// 3D object and its 2D face, whichever exist.
class cl_VisualStateSeqAction : public cl_SeqAction {
public:
    explicit cl_VisualStateSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "VisualStateAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void ToXml(TiXmlElement* element) override;

private:
    std::string m_AssetId;
    std::string m_VisualState;
};
