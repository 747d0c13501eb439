#pragma once
#include <string>

class ICommandReceiver;
class IGameTimeListener;
class IRuvodataParser;

// Registrations that components make in their constructors and undo in their
// destructors; each does nothing when the registry does not exist (tests that
// build a component alone).
void RegisterCmdReceiverIfAny(ICommandReceiver* receiver, const std::string& id);
void UnRegisterCmdReceiverIfAny(const std::string& id);
void RegisterClockListenerIfAny(IGameTimeListener* listener, const std::string& group, int priority);
void UnregisterClockListenerIfAny(IGameTimeListener* listener);
void RegisterDataParserIfAny(const std::string& elementName, IRuvodataParser* parser);
void RemoveDataParserIfAny(const std::string& elementName, IRuvodataParser* parser);
