/*
 * Forwards registrations to the script system, game clock or data loader, looking up the singleton
 * on each call; when it is null, the call is silently dropped, not queued, so the service must
 * exist first.
 */
#include "common/Registration.h"
#include "common/GameTime.h"
#include "common/ScriptSystem.h"
#include "common/cl_RuvodataLoader.h"

void RegisterCmdReceiverIfAny(ICommandReceiver* receiver, const std::string& id)
{
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->RegisterCmdReceiver(receiver, id);
}

// Only the id is passed on, not the receiver, so a caller whose own registration failed could
// remove the id's real owner.
void UnRegisterCmdReceiverIfAny(const std::string& id)
{
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->UnRegisterCmdReceiver(id);
}

void RegisterClockListenerIfAny(IGameTimeListener* listener, const std::string& group, int priority)
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->RegisterListener(listener, group, priority);
}

// The pointer alone names the listener; its group and priority need not be kept for removal.
void UnregisterClockListenerIfAny(IGameTimeListener* listener)
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->UnregisterListener(listener);
}

void RegisterDataParserIfAny(const std::string& elementName, IRuvodataParser* parser)
{
    if (cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton())
        loader->AddParser(elementName, parser);
}

void RemoveDataParserIfAny(const std::string& elementName, IRuvodataParser* parser)
{
    if (cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton())
        loader->RemoveParser(elementName, parser);
}
