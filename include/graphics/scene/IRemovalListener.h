#pragma once

// Told that an object it watches is going away, while the object is still whole, so that
// whatever it registered there can be taken back and no pointer to it outlives it.
template <class T>
class IRemovalListener {
public:
    virtual void NotifyRemoved(T* object) = 0;

protected:
    ~IRemovalListener() = default;
};
