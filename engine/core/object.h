// Liveness for everything that lives in the scene graph.
// Each GameObject and Component owns a slot in one table: index + generation. Ref<T> keeps the
// address and the handle; once the object is destroyed its slot's generation moves on and every
// Ref to it reads as absent, although it still holds the old address (never dereferenced).
#pragma once
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never live
    constexpr bool operator==(const Handle&) const = default;
};

class ObjectDB {
public:
    static Handle acquire();
    static void release(Handle h);
    static bool alive(Handle h);
    static std::size_t liveCount();
};

class Object {
public:
    Object() : handle_(ObjectDB::acquire()) {}
    Object(const Object&) : handle_(ObjectDB::acquire()) {}  // a copy is a new object
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { ObjectDB::release(handle_); }
    Handle handle() const { return handle_; }
    bool alive() const { return ObjectDB::alive(handle_); }

private:
    Handle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), handle_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.raw()), handle_(o.handle()) {}

    explicit operator bool() const { return ptr_ && ObjectDB::alive(handle_); }
    T* get() const { return *this ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // The stored address, live or not; for identity only.
    T* raw() const { return ptr_; }
    Handle handle() const { return handle_; }
    void reset() { *this = Ref(); }

    template <class U>
    bool operator==(const Ref<U>& o) const { return handle_ == o.handle(); }
    bool operator==(std::nullptr_t) const { return !*this; }

private:
    T* ptr_ = nullptr;
    Handle handle_{};
};

}  // namespace engine
