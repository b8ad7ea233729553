// Intrusive reference counting with a per-frame autorelease pool, and the smart pointer for
// containers.
#pragma once

#include <cassert>
#include <utility>
#include <vector>

namespace eng {

/// Base of every engine object shared through the scene graph. An object starts with one
/// reference; `create(...)` functions hand it to the autorelease pool, so it lives only once
/// something retains it (a parent node, a RefPtr) before the pool drains at the end of the frame.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() {
        assert(refCount_ > 0);
        ++refCount_;
    }
    /// Drops one reference; deletes the object at zero.
    void release();
    /// Hands one reference to the current autorelease pool (released when it drains).
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

/// The pool drained once per frame by the director (and by tests between steps).
class AutoreleasePool {
public:
    /// One per process: `autorelease` has no other way to reach it, and one frame drains it.
    static AutoreleasePool& getInstance();
    void addObject(Ref* object) { objects_.push_back(object); }
    /// Releases every pooled reference, including ones added while draining.
    void clear();
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

/// Owning handle: retains on copy and assignment, releases on destruction.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p)
        : ptr_(p) {  // NOLINT(google-explicit-constructor): containers of handles read best
        if (ptr_) ptr_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.ptr_) {}
    RefPtr(RefPtr&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
    ~RefPtr() {
        if (ptr_) ptr_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(ptr_, o.ptr_);
        return *this;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const RefPtr& o) const { return ptr_ == o.ptr_; }
    bool operator!=(const RefPtr& o) const { return ptr_ != o.ptr_; }
    void reset() { *this = RefPtr(); }

private:
    T* ptr_ = nullptr;
};

/// The usual shape of a `create(...)`: construct, initialise, autorelease, or null on failure.
template <typename T>
T* createWith(T* object, bool ok) {
    if (!ok) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace eng
