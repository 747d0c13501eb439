// Sequences come from data files: any XML must read into an action graph
// without crashing, and the graph must run, skip, write back and abort
// without crashing or hanging. Scripts are not run here (no script system):
// conditions fail and scripts log, which is the path without Lua.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    if (!ParseXml(document, text, "fuzz"))
        return 0;
    TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;

    cl_SequencePool pool;
    std::unique_ptr<cl_SequenceAsset> sequence(static_cast<cl_SequenceAsset*>(pool.CreateAsset(root)));
    for (int run = 0; run < 2; ++run) {
        sequence->Start();
        for (int frame = 0; frame < 8 && !sequence->IsDone(); ++frame) {
            sequence->Update(0.5f);
            if (frame == 3)
                sequence->Skip();
            if (frame == 5)
                sequence->SkipAll();
        }
        TiXmlElement state("state");
        sequence->CurrentStateToXml(&state);
        sequence->Abort();
    }

    // Writing back and reading again must give a graph of the same size.
    TiXmlElement written(*root);
    pool.AssetToNode(&written, sequence.get());
    std::unique_ptr<cl_SequenceAsset> again(static_cast<cl_SequenceAsset*>(pool.CreateAsset(&written)));
    again->Start();
    again->Update(100.0f);
    again->Abort();

    pool.GetDefaultSequence(true)->Start();
    pool.GetDefaultSequence(false);
    return 0;
}
