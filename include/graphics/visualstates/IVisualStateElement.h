#pragma once

class cl_VisualStateHolder;

// One kind of setting of a visual state, applied when its state becomes current.
// Leaving a state undoes nothing: no kind overrides Deactivate.
class IVisualStateElement {
public:
    virtual ~IVisualStateElement() = default;
    virtual void Activate(cl_VisualStateHolder* holder) {}
    virtual void Deactivate(cl_VisualStateHolder* holder) {}
};
