#pragma once
// A reference to an object that does not keep it alive but knows when it is
// gone: it holds the object's address and a lifetime token that expires when
// the object (or the widget it belongs to) is destroyed. Scripts get one for
// a widget that has no shared owner yet (a window reporting "init" from its
// constructor) and for parts of a widget (a game's player): a script that
// keeps it past the object's end gets an error on the next use instead of
// reaching freed memory.
//
// A lifetime can also be ended while the object lives on (a screen state the
// application has replaced): references to it then fail the same way.
//
// The binding layer reaches the object through get_pointer, found by
// argument-dependent lookup; it throws once the object is gone.
#include <memory>
#include <stdexcept>

namespace wv {
namespace gui {

class CBaseWidget;

// The token of one object's lifetime. Copying an object does not copy its
// token: the copy has a lifetime of its own.
class CLifetime {
public:
    CLifetime() = default;
    CLifetime(const CLifetime&) {}
    CLifetime& operator=(const CLifetime&) { return *this; }

    // Made on first use; expires when this object is destroyed or End is
    // called. After End every token is expired.
    std::weak_ptr<const void> Token() const {
        if (mEnded) return {};
        if (!mToken) mToken = std::make_shared<int>(0);
        return mToken;
    }
    void End() {
        mEnded = true;
        mToken.reset();
    }
    bool Ended() const { return mEnded; }

private:
    mutable std::shared_ptr<const void> mToken;
    bool mEnded = false;
};

template <class T>
class CLiveRef {
public:
    CLiveRef(T* object, std::weak_ptr<const void> lifetime) : mObject(object), mLifetime(std::move(lifetime)) {}

    bool IsAlive() const { return mObject && !mLifetime.expired(); }
    // The object; throws std::runtime_error once it is gone.
    T* Get() const {
        if (!IsAlive()) throw std::runtime_error("Trying to use an object that no longer exists.");
        return mObject;
    }

private:
    T* mObject;
    std::weak_ptr<const void> mLifetime;
};

template <class T>
T* get_pointer(const CLiveRef<T>& ref) {
    return ref.Get();
}

// A shared owner of a widget that is also checked: it keeps the widget alive
// like any other owner, and fails like CLiveRef once the widget's lifetime
// has ended. `T` is a widget (it has CBaseWidget::GetLifetime).
template <class T>
class CLiveHandle {
public:
    // Takes ownership of a widget just made (the binding's constructors).
    explicit CLiveHandle(T* object) : CLiveHandle(std::shared_ptr<T>(object)) {}
    explicit CLiveHandle(std::shared_ptr<T> owner)
        : mOwner(std::move(owner)), mLifetime(mOwner ? mOwner->CBaseWidget::GetLifetime() : std::weak_ptr<const void>()) {}

    T* Get() const {
        if (!mOwner || mLifetime.expired()) throw std::runtime_error("Trying to use an object that no longer exists.");
        return mOwner.get();
    }

private:
    std::shared_ptr<T> mOwner;
    std::weak_ptr<const void> mLifetime;
};

template <class T>
T* get_pointer(const CLiveHandle<T>& handle) {
    return handle.Get();
}

}  // namespace gui
}  // namespace wv
