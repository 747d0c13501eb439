#pragma once
#include <string>
#include "assets/cl_SeqAction.h"

class TiXmlElement;
class cl_Patch;
class cl_SceneObject;

// The timing both alpha fades share: from a start to an end alpha over a fade time, linear.
// The faded thing is looked up again at every step, so a fade outlives a scene change safely.
class cl_AlphaFadeSeqAction : public cl_SeqAction {
public:
    explicit cl_AlphaFadeSeqAction(TiXmlElement* element);
    void Start() override;
    void Update(float dt) override;
    // A skipped sequence waits for the fade.
    void Skip() override {}
    // A fade cut off by the sequence's end jumps to its end alpha.
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;

    bool IsFading() const { return m_Rate != 0.0f; }

protected:
    // False when the thing to fade is not there.
    virtual bool ApplyAlpha(float alpha) = 0;
    virtual void LogNotFound() = 0;
    // What names the faded thing, written before the alphas.
    virtual void WriteTarget(TiXmlElement* element) = 0;

private:
    float m_StartAlpha = 1.0f;
    float m_EndAlpha = 0.0f;
    float m_FadeTime = 1.0f;
    float m_Elapsed = 0.0f;
    // 0 while idle, 1 while the fade runs.
    float m_Rate = 0.0f;
};

// Fades a material of a 3D object ("" and "avatar" name the avatar).
class cl_FadeObjectAction : public cl_AlphaFadeSeqAction {
public:
    explicit cl_FadeObjectAction(TiXmlElement* element);
    static std::string GetStaticType() { return "FadeObjectAction"; }
    std::string GetType() override { return GetStaticType(); }

protected:
    bool ApplyAlpha(float alpha) override;
    void LogNotFound() override;
    void WriteTarget(TiXmlElement* element) override;

private:
    std::string m_Object;
    std::string m_SubMesh;
    int m_SubEntity = 0;
    int m_Pass = 0;
    int m_TextureUnit = 0;
};

// Fades a 2D patch of the current scene's backdrops.
class cl_FadePatchAction : public cl_AlphaFadeSeqAction {
public:
    explicit cl_FadePatchAction(TiXmlElement* element);
    static std::string GetStaticType() { return "FadePatchAction"; }
    std::string GetType() override { return GetStaticType(); }

protected:
    bool ApplyAlpha(float alpha) override;
    void LogNotFound() override;
    void WriteTarget(TiXmlElement* element) override;

private:
    std::string m_PatchName;
};
