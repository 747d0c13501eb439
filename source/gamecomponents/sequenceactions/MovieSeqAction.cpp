/*
 * Shows a movie as a sequence step and keeps the step open until the player no longer reports
 * playing. The player is fetched anew for every use, so it may appear or vanish between calls.
 * m_Playing records that this step has started a movie and has not yet seen it end.
 */
#include "gamecomponents/sequenceactions/MovieSeqAction.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "gamecomponents/IMoviePlayer.h"

cl_PlayMovieAction::cl_PlayMovieAction(TiXmlElement* element) : cl_SeqAction(element)
{
    if (element) {
        if (const char* movie = element->Attribute("movieref"))
            m_MovieRef = movie;
    }
}

void cl_PlayMovieAction::Start()
{
    NotifyOnStart();
    m_Playing = false;
    IMoviePlayer* player = cl_Seam<IMoviePlayer>::Get();
    if (!player) {
        LOG_WARNING("The PlayMovieAction '%s' found no movie player; '%s' is not shown.", GetId().c_str(),
                    m_MovieRef.c_str());
        SetDone(true);
        return;
    }
    player->PlayMovie(m_MovieRef);
    m_Playing = true;
}

void cl_PlayMovieAction::Update(float)
{
    if (!m_Playing || IsDone())
        return;
    IMoviePlayer* player = cl_Seam<IMoviePlayer>::Get();
    // A player that has vanished counts as finished, so the step cannot wait for ever.
    if (player && player->isPlaying())
        return;
    m_Playing = false;
    SetDone(true);
}

void cl_PlayMovieAction::OnSequenceStop(bool)
{
    // Without this check the step could stop a movie that it did not start.
    if (!m_Playing)
        return;
    m_Playing = false;
    IMoviePlayer* player = cl_Seam<IMoviePlayer>::Get();
    if (player && player->isPlaying())
        player->StopMovie();
}

void cl_PlayMovieAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (element)
        element->SetAttribute("movieref", m_MovieRef);
}
