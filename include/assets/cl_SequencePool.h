#pragma once
#include <memory>
#include <string>
#include <vector>
#include "assets/cl_AssetPool.h"
#include "assets/cl_SequenceAsset.h"

class TiXmlElement;
class cl_BaseActionTrigger;
class cl_SeqAction;

// Pool "sequences": reads sequences into action graphs and writes them back.
// Also builds the temporary default interaction sequences, which it owns
// outside its id map.
class cl_SequencePool : public cl_AssetPool {
public:
    explicit cl_SequencePool(const std::string& name = "sequences");
    void AssetToNode(TiXmlElement* element, cl_Asset* asset) override;
    cl_Asset* CreateAsset(TiXmlElement* element) override;
    virtual ~cl_SequencePool();
    void UpdateAsset(cl_Asset* asset, TiXmlElement* element) override;

    cl_SequenceAsset* GetSequenceAsset(const std::string& id) const;

    // The action factory: null for no element, no type or an unknown type.
    static std::unique_ptr<cl_SeqAction> ActionFromNode(TiXmlElement* element);
    // One "trigger" element of the structure section; null for an unknown type.
    static std::unique_ptr<cl_BaseActionTrigger> TriggerFromNode(TiXmlElement* element, cl_SequenceAsset* sequence);
    // Reads the action graph of a sequence element into the sequence.
    static void ReadSequence(cl_SequenceAsset* sequence, TiXmlElement* element);

    // A temporary interaction sequence: (walk to the target, then) send the
    // interaction event. Done ones from earlier calls are deleted first.
    cl_SequenceAsset* GetDefaultSequence(bool withWalk);
    size_t GetTemporarySequenceCount() const { return m_TemporarySequences.size(); }

private:
    std::vector<cl_SequenceAsset*> m_TemporarySequences;
};
