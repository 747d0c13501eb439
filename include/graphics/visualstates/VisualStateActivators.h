#pragma once
#include <vector>
#include "graphics/visualstates/IVisualStateElement.h"
#include "graphics/visualstates/VisualStateRecords.h"

// A visual-state element holding the records of one kind, in document order.
template <class T>
class cl_VisualStateRecordList : public IVisualStateElement {
public:
    void AddRecord(const T& record) { m_Records.push_back(record); }
    const std::vector<T>& GetRecords() const { return m_Records; }

protected:
    std::vector<T> m_Records;
};

// Shows or hides slave objects; the first unknown slave ends the activation.
class cl_SlaveStateActivator : public cl_VisualStateRecordList<st_SlaveState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};

// Shows or hides submeshes; the first unknown submesh ends the activation.
class cl_MeshStateActivator : public cl_VisualStateRecordList<st_MeshState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};

// Enables or disables puppet controls; the first unknown control ends the activation.
class cl_CtrlStateActivator : public cl_VisualStateRecordList<st_CtrlState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};

// Runs scripts, on any holder.
class cl_ScriptStateActivator : public cl_VisualStateRecordList<st_ScriptState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};

// Shows, hides and sets patches of the current scene; the first missing one ends the activation.
class cl_PatchStateActivator : public cl_VisualStateRecordList<st_PatchState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};

// Switches effects; the first missing one ends the activation.
class cl_EffectStateActivator : public cl_VisualStateRecordList<st_EffectState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};

// Enables or disables triggers; the first missing one ends the activation.
class cl_TriggerStateActivator : public cl_VisualStateRecordList<st_TriggerState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};

// Shows or hides lights; a missing light is reported and the next record tried.
class cl_LightStateActivator : public cl_VisualStateRecordList<st_LightState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};

// Sets emotions on the face; without a face control the activation ends.
class cl_EmoStateActivator : public cl_VisualStateRecordList<st_EmoState> {
public:
    void Activate(cl_VisualStateHolder* holder) override;
};
