#pragma once
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class cl_SeqAction;

// Action kinds whose classes live above the sequences (walks, animations, speech, sound, camera,
// fades, movies) register a creator under their "type" keyword; the sequence pool's factory asks
// here before it gives up on a keyword. The element may be null for actions the pool builds itself.
typedef std::unique_ptr<cl_SeqAction> (*SeqActionCreator)(TiXmlElement* element);

// A second registration of a keyword replaces the first.
void RegisterSeqActionKind(const std::string& keyword, SeqActionCreator creator);
void UnregisterSeqActionKind(const std::string& keyword);
// Null when no layer registered the keyword.
SeqActionCreator FindSeqActionKind(const std::string& keyword);
// The keywords registered now, in alphabetical order.
std::vector<std::string> RegisteredSeqActionKinds();
