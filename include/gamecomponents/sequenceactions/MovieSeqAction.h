#pragma once
#include <string>
#include "assets/cl_SeqAction.h"

class TiXmlElement;

// Plays a full-screen movie and completes at the first update after it stopped playing.
class cl_PlayMovieAction : public cl_SeqAction {
public:
    explicit cl_PlayMovieAction(TiXmlElement* element);
    static std::string GetStaticType() { return "PlayMovieAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void Update(float dt) override;
    // The movie's own end, or its own skipping, decides.
    void Skip() override {}
    // A movie cut off by the sequence's end is stopped.
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;

private:
    std::string m_MovieRef;
    bool m_Playing = false;
};
