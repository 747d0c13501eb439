#pragma once
#include <string>
#include "assets/cl_SeqAction.h"
#include "graphics/scene/ICurtainListener.h"

class TiXmlElement;
class cl_Curtain;

// The curtain the whole screen fades behind: the scene manager's.
cl_Curtain* GetSceneCurtain();

// Both curtain fades: register with the curtain, move it, complete on its notice.
class cl_CurtainSeqAction : public cl_SeqAction, public ICurtainListener {
public:
    explicit cl_CurtainSeqAction(TiXmlElement* element);
    ~cl_CurtainSeqAction() override;
    void Start() override;
    // A fade cut off by the sequence's end jumps to its end.
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;

    bool IsWaiting() const { return m_Curtain != nullptr; }

protected:
    // Black (true) or clear is where this fade goes.
    virtual bool FadesToBlack() const = 0;
    // Stops listening; false when it was not listening.
    bool StopListening();
    // Puts the curtain at this fade's end at once, without a notice.
    void JumpToEnd();
    // The curtain reached the side this fade goes to.
    void Arrived();

private:
    float m_Duration = 0.0f;
    cl_Curtain* m_Curtain = nullptr;
};

// Fades the screen to black; a skip makes it black at once and reports an abort.
class cl_FadeToBlackAction : public cl_CurtainSeqAction {
public:
    explicit cl_FadeToBlackAction(TiXmlElement* element) : cl_CurtainSeqAction(element) {}
    static std::string GetStaticType() { return "FadeToBlackAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Skip() override;
    void OnCurtainDown() override { Arrived(); }
    void OnCurtainUp() override {}

protected:
    bool FadesToBlack() const override { return true; }
};

// Fades the screen from black; a skip opens it at once and reports a completion.
class cl_FadeFromBlackAction : public cl_CurtainSeqAction {
public:
    explicit cl_FadeFromBlackAction(TiXmlElement* element) : cl_CurtainSeqAction(element) {}
    static std::string GetStaticType() { return "FadeFromBlackAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Skip() override;
    void OnCurtainDown() override {}
    void OnCurtainUp() override { Arrived(); }

protected:
    bool FadesToBlack() const override { return false; }
};
