// The binding layer: turns an engine member, or a short adapter function taking the entity first,
// into a script function. The parameter types pick the converters, the result type picks the
// pusher, and the count test, `this` and the frame come from one template, so a table entry is
// one line:
//     Bind<"GetName", &Scriptable::GetName>(),
//     Bind<"GetCType", +[](Scriptable& self) { return TypeTagToString(self.GetTypeTag()); }>(),
// Parameters of type std::optional<T> are optional trailing arguments (the count test becomes a
// range); a `const char*` or std::string_view parameter never receives null (nil reads as "").
// A 64-bit unsigned result (size_t included) goes out as the 64-character bit string, so
// adapters return counts and indices as int.
#pragma once

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Script/ScriptState.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/Scriptable.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ZYL {

// A function's registered name as a template argument.
template <size_t N> struct ScriptName {
    char Text[N];
    constexpr ScriptName(const char (&text)[N]) { std::copy_n(text, N, Text); }
};

// What a script argument must be to stand for a class: its name in warnings, and the type tags
// that pass the tag test (all of them, unless a class says otherwise). Classes whose wrong tag
// is a fatal error specialise this, for instance Object with TAG_OBJECT.
template <class T> struct ScriptEntityClass {
    static constexpr const char* Name = "Scriptable";
    // Every tag fits, so the tag need not even be read.
    static constexpr bool AnyTag = true;
    static bool TagFits(uint32_t) { return true; }
    // The fatal report for an entity whose tag does not fit.
    static void ReportWrongTag(lua_State* state, int index) {
        LogScriptError(state, "Argument %i is Scriptable, but not type Object", index);
    }
};

namespace Binding {

// "Argument %i is not of class %s"; out of line, so the checks around it stay small enough to inline.
void WarnNotOfClass(lua_State* state, int index, const char* className);

// The answer of dynamic_cast to T for the last dynamic type seen on this thread.
struct KnownCast {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool fits = false;
};
template <class T> inline thread_local constinit KnownCast KnownCastTo;

template <class T> [[gnu::noinline]] T* CastAndRemember(Typeable* entity, const std::type_info* type) {
    T* typed = dynamic_cast<T*>(entity);
    const auto* base = reinterpret_cast<const char*>(entity);
    KnownCastTo<T> = {type, typed ? reinterpret_cast<const char*>(typed) - base : 0, typed != nullptr};
    return typed;
}

// The checked cast of an entity to T. Every entity of one most-derived class lies the same way
// around its T part, so the answer of dynamic_cast is kept per thread for the last class seen and
// reused while the next entity has the same dynamic type: a script calls one class over and over.
template <class T> inline T* CastEntity(Typeable* entity) {
    const std::type_info* type = &typeid(*entity);
    const KnownCast& known = KnownCastTo<T>;
    if (type != known.type) return CastAndRemember<T>(entity, type);
    if (!known.fits) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(entity) + known.offset);
}

// Records that live inside the Game's lists (achievements, task-list nodes) are accepted only while
// they are part of the current list: a class says so with `IsCurrent`. Others are always current.
template <class T> inline T* IsCurrent(lua_State* state, int index, T* typed) {
    using Class = ScriptEntityClass<std::remove_const_t<T>>;
    if constexpr (requires { Class::IsCurrent(*typed); }) {
        if (typed && !Class::IsCurrent(*typed)) {
            LogScriptWarning(state, "Argument %i (%s) is no longer current", index, Class::Name);
            return nullptr;
        }
    }
    return typed;
}

// Entities of a class: the tag test, then a checked cast, so no address is ever used as a class
// it is not. A wrong class warns and gives null.
template <class T> inline T* AsEntity(lua_State* state, int index, Typeable* entity) {
    using Class = ScriptEntityClass<std::remove_const_t<T>>;
    if (!entity) return nullptr;
    if constexpr (!requires { requires Class::AnyTag; }) {
        if (!Class::TagFits(entity->GetTypeTag())) {
            Class::ReportWrongTag(state, index);
            return nullptr;
        }
    }
    T* typed = CastEntity<T>(entity);
    if (!typed) WarnNotOfClass(state, index, Class::Name);
    return IsCurrent<T>(state, index, typed);
}

// `this` of a bound function: an entity of another class warns and gives null, whatever the
// class's rule for arguments, so the function does nothing and returns nil.
template <class T> inline T* AsThis(lua_State* state, Typeable* entity) {
    using Class = ScriptEntityClass<std::remove_const_t<T>>;
    if (!entity) return nullptr;
    bool tagFits = true;
    if constexpr (!requires { requires Class::AnyTag; }) tagFits = Class::TagFits(entity->GetTypeTag());
    T* typed = tagFits ? CastEntity<T>(entity) : nullptr;
    if (!typed) WarnNotOfClass(state, 1, Class::Name);
    return IsCurrent<T>(state, 1, typed);
}

template <class T> T* GetEntity(lua_State* state, int index, EntityFinder finder = FindEntityByPath) {
    return AsEntity<T>(state, index, ScriptState::GetThis(state, index, finder));
}

// Argument converters by parameter type.
template <class T, class = void> struct Arg;

template <> struct Arg<bool> {
    static bool Get(lua_State* s, int i) { return ScriptState::GetBool(s, i); }
};
template <> struct Arg<int> {
    static int Get(lua_State* s, int i) { return ScriptState::GetInteger(s, i); }
};
template <> struct Arg<unsigned> {
    static unsigned Get(lua_State* s, int i) { return static_cast<unsigned>(ScriptState::GetInteger(s, i)); }
};
template <> struct Arg<uint64_t> {
    static uint64_t Get(lua_State* s, int i) { return ScriptState::GetUnsigned64(s, i); }
};
template <> struct Arg<int64_t> {
    static int64_t Get(lua_State* s, int i) { return ScriptState::GetSignedAmount(s, i); }
};
template <> struct Arg<double> {
    static double Get(lua_State* s, int i) { return ScriptState::GetNumber(s, i); }
};
template <> struct Arg<float> {
    static float Get(lua_State* s, int i) { return ScriptState::GetFloat(s, i); }
};
template <> struct Arg<const char*> {
    static const char* Get(lua_State* s, int i) {
        const char* text = ScriptState::GetCString(s, i);
        return text ? text : "";
    }
};
template <> struct Arg<std::string_view> {
    static std::string_view Get(lua_State* s, int i) {
        size_t length = 0;
        const char* text = ScriptState::GetCString(s, i, &length);
        return text ? std::string_view(text, length) : std::string_view();
    }
};
template <> struct Arg<PropertyName> {
    static const PropertyName& Get(lua_State* s, int i) { return ScriptState::GetPropertyName(s, i); }
};
template <> struct Arg<String> {
    static String Get(lua_State* s, int i) { return ScriptState::GetString(s, i); }
};
template <> struct Arg<Point> {
    static Point Get(lua_State* s, int i) { return ScriptState::GetPoint(s, i); }
};
template <> struct Arg<Color> {
    static Color Get(lua_State* s, int i) { return ScriptState::GetColor(s, i); }
};
template <> struct Arg<Rect> {
    static Rect Get(lua_State* s, int i) { return ScriptState::GetRect(s, i); }
};
template <> struct Arg<Property> {
    static Property Get(lua_State* s, int i) { return ScriptState::GetProperty(s, i); }
};
template <> struct Arg<ScriptCode> {
    static ScriptCode Get(lua_State* s, int i) { return ScriptState::GetScriptCode(s, i); }
};
template <> struct Arg<StringMap> {
    static StringMap Get(lua_State* s, int i) { return ScriptState::GetStringMap(s, i); }
};
// Entity arguments resolve like `this`, with the path finder.
template <class T> struct Arg<T*, std::enable_if_t<std::is_base_of_v<Typeable, std::remove_const_t<T>>>> {
    static T* Get(lua_State* s, int i) { return GetEntity<T>(s, i); }
};
// An optional trailing argument: read when present, empty otherwise.
template <class T> struct Arg<std::optional<T>> {
    static std::optional<T> Get(lua_State* s, int i) {
        if (lua_gettop(s) < i) return std::nullopt;
        return Arg<T>::Get(s, i);
    }
};

template <class T> using Plain = std::remove_cvref_t<T>;

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T> struct IsPair : std::false_type {};
template <class A, class B> struct IsPair<std::pair<A, B>> : std::true_type {};

// Result pushers by result type.
template <class R> void PushResult(lua_State* s, const R& value) {
    using T = Plain<R>;
    if constexpr (std::is_same_v<T, bool>) {
        ScriptState::PushBool(s, value);
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        ScriptState::PushBits(s, value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        ScriptState::PushNumber(s, static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        ScriptState::PushString(s, static_cast<const char*>(value));
    } else if constexpr (std::is_same_v<T, String> || std::is_same_v<T, std::string_view>) {
        ScriptState::PushString(s, std::string_view(value));
    } else if constexpr (std::is_pointer_v<T>) {
        static_assert(std::is_base_of_v<Typeable, std::remove_cv_t<std::remove_pointer_t<T>>>,
                      "a pointer result must be an engine entity");
        ScriptState::PushEntity(s, value);
    } else if constexpr (std::is_same_v<T, Point>) {
        ScriptState::PushPoint(s, value);
    } else if constexpr (std::is_same_v<T, Color>) {
        ScriptState::PushColor(s, value);
    } else if constexpr (std::is_same_v<T, Rect>) {
        ScriptState::PushRect(s, value);
    } else if constexpr (std::is_same_v<T, Property>) {
        ScriptState::PushProperty(s, value);
    } else if constexpr (IsPair<T>::value) {
        // A pair keeps its places 1 and 2 even when the first is nil.
        lua_createtable(s, 2, 0);
        PushResult(s, value.first);
        lua_rawseti(s, -2, 1);
        PushResult(s, value.second);
        lua_rawseti(s, -2, 2);
    } else {
        // A vector: a new table holding the items from index 1 on.
        lua_createtable(s, static_cast<int>(value.size()), 0);
        for (const auto& item : value) {
            PushResult(s, item);
            lua_rawseti(s, -2, static_cast<int>(lua_rawlen(s, -2)) + 1);
        }
    }
}

// What a bound function looks like: the entity class it works on, its result and its arguments.
template <class F> struct Signature;
template <class R, class C, class... A> struct Signature<R (C::*)(A...)> {
    using Self = C;
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A> struct Signature<R (C::*)(A...) const> {
    using Self = const C;
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A> struct Signature<R (*)(C&, A...)> {
    using Self = C;
    using Result = R;
    using Args = std::tuple<A...>;
};

template <class Tuple> struct ArgumentCounts;
template <class... A> struct ArgumentCounts<std::tuple<A...>> {
    static constexpr int Total = sizeof...(A);
    // Optional parameters must all come last.
    static constexpr int Required = [] {
        constexpr bool optional[] = {IsOptional<Plain<A>>::value..., false};
        int required = 0;
        while (required < Total && !optional[required])
            ++required;
        for (int i = required; i < Total; ++i)
            if (!optional[i]) return -1;
        return required;
    }();
    static_assert(Required >= 0, "optional arguments must come last");
};

// Reads the arguments from position 2 on, in order, then calls the function and pushes its result.
template <auto F, class Self, class... A, size_t... I>
void CallAndPush(lua_State* s, Self& self, std::tuple<A...>*, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments left to right, so warnings come in position order.
    std::tuple<decltype(Arg<Plain<A>>::Get(s, 0))...> values{
        Arg<Plain<A>>::Get(s, static_cast<int>(I) + 2)...};
    using Result = decltype(std::invoke(F, self, std::get<I>(values)...));
    if constexpr (std::is_void_v<Result>) {
        std::invoke(F, self, std::get<I>(values)...);
        lua_pushnil(s);
    } else {
        PushResult(s, std::invoke(F, self, std::get<I>(values)...));
    }
}

template <ScriptName Name, auto F, EntityFinder Finder> int Bound(lua_State* s) {
    using Sig = Signature<decltype(F)>;
    using Counts = ArgumentCounts<typename Sig::Args>;
    using Self = typename Sig::Self;
    ScriptState::EnterScriptFunction(s);
    Typeable* entity = Counts::Required == Counts::Total
                           ? ScriptState::CheckArgs(s, Counts::Total + 1, Finder)
                           : ScriptState::CheckArgsRange(s, Counts::Required + 1, Counts::Total + 1, Finder);
    Self* self = AsThis<Self>(s, entity);
    if (!self) {
        ScriptState::LeaveScriptFunction(Name.Text);
        lua_pushnil(s);
        return 1;
    }
    CallAndPush<F>(s, *self, static_cast<typename Sig::Args*>(nullptr),
                   std::make_index_sequence<std::tuple_size_v<typename Sig::Args>>());
    ScriptState::LeaveScriptFunction(nullptr);
    return 1;
}

} // namespace Binding

// One table entry: the name and the bound function. `Finder` resolves a text `this`.
template <ScriptName Name, auto F, EntityFinder Finder = FindEntityByPath> constexpr ScriptFunction Bind() {
    return {Name.Text, &Binding::Bound<Name, F, Finder>};
}

} // namespace ZYL
