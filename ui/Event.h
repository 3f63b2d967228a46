// An event handler: a lambda that captures `this`, or a few pointers and references,
// set as a control's OnClick and the like.
//
//   Button1.OnClick = [this] { Button1Click(); };
//   if (OnClick) OnClick();
//
// The lambda is kept in place and called through one function pointer. Unlike
// std::function nothing is allocated and a handler brings no copy-and-destroy
// function along, which made a good part of every form's code; in exchange a
// handler must be trivially copyable and at most four pointers in size (capture a
// struct by reference for more).
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace ui {

template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
public:
    Event() noexcept = default;
    Event(std::nullptr_t) noexcept {}
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Event> && std::is_invocable_r_v<R, const F&, Args...>)
        Event(const F& f) noexcept
        : call_(&Call<F>) {
        static_assert(sizeof(F) <= sizeof(storage_) && alignof(F) <= alignof(void*),
                      "an event handler holds at most four pointers");
        static_assert(std::is_trivially_copyable_v<F>, "an event handler captures pointers and references only");
        ::new (static_cast<void*>(storage_)) F(f);
    }

    explicit operator bool() const noexcept { return call_ != nullptr; }
    R operator()(Args... args) const { return call_(storage_, std::forward<Args>(args)...); }

private:
    template <class F>
    static R Call(const void* f, Args... args) {
        return (*static_cast<const F*>(f))(std::forward<Args>(args)...);
    }

    alignas(void*) unsigned char storage_[4 * sizeof(void*)] = {};
    R (*call_)(const void*, Args...) = nullptr;
};

}  // namespace ui
