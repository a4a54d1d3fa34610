// The base of every loaded asset: a named, reference-counted object with a load state, and
// ResourcePtr, the counted reference through which callers hold one.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace ZYL {

class ResourceManager;

namespace Resource {

// Load states; the loader thread writes them, the main thread reads them.
enum LoadState : int32_t {
    StateUnloaded = 0,
    StateQueued = 1,  // in the load queue, or being loaded
    StateDecoded = 2, // data decoded, the texture not yet uploaded
    StateReady = 3,
    StateFailed = 4, // nothing is retried until the resource is unloaded
};

// Load levels (the script enum ResourceLoadRequestType).
enum LoadLevel : int32_t {
    LevelNormal = 0,      // back of the queue
    LevelPrioritized = 1, // front of the queue
    LevelSynchronous = 2, // at once, on the calling thread
};

// Kind bits answered by GetTypeBit.
enum TypeBit : uint32_t {
    TypeImage = 2,
    TypeFont = 4,
    TypeSound = 8,
    TypeVideo = 0x80,
    TypeVideoFrame = 0x100,
};

class Resource {
public:
    // Made only by the ResourceManager, which owns it until the manager is destroyed.
    Resource(ResourceManager* owner, String name);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Acts only in state 0, or in state 1 with a level above the stored one: level 2 loads
    // at once, levels 0 and 1 queue at the back and the front.
    virtual void Request(int32_t level);
    // Leaves the queue, waits out a running load, frees the data; state 0 afterwards.
    virtual int Unload();
    virtual bool IsLoaded();
    virtual uint32_t GetTypeBit() const = 0;
    // 0 on success. Refuses (nonzero) unless the state is 0 or 1.
    virtual int Load() = 0;
    virtual int FreeData() = 0;

    int32_t GetState() const { return state.load(std::memory_order_acquire); }
    ResourceManager* GetOwner() const { return owner; }
    // The resolved path; never changes.
    const String& GetName() const { return name; }
    int32_t GetReferenceCount() const { return referenceCount; }
    int32_t GetRequestedLevel() const { return requestedLevel; }

    // Counting runs on the main thread only. The last release unloads the resource, which
    // stays registered with its manager.
    void AddReference() { ++referenceCount; }
    void ReleaseReference();

protected:
    // Published with release order: write the data first, the state last.
    void SetState(int32_t value) { state.store(value, std::memory_order_release); }
    // Moves the state from one value to another only when it still holds the first.
    bool ChangeState(int32_t from, int32_t to) {
        return state.compare_exchange_strong(from, to, std::memory_order_acq_rel);
    }
    void* GetData() const { return data.load(std::memory_order_acquire); }
    void SetData(void* value) { data.store(value, std::memory_order_release); }

    // A load failure that is a fatal report. The resource is marked failed first; a report
    // raised on the loader thread is handed to the main thread by the log.
    void ReportLoadFailure(const std::string& text);

private:
    friend class ::ZYL::ResourceManager;

    std::atomic<int32_t> state{StateUnloaded};
    ResourceManager* const owner;
    std::atomic<void*> data{nullptr};
    int32_t referenceCount = 0;
    int32_t requestedLevel = LevelNormal;
    const String name;
};

} // namespace Resource

// A counted reference. Copies raise the target's count; dropping one lowers it.
template <typename T> class ResourcePtr {
public:
    ResourcePtr() = default;
    // Counts a new reference to the resource.
    explicit ResourcePtr(T* resource) : target(resource) {
        if (target) target->AddReference();
    }
    // Takes over a reference whose count the caller has already raised.
    static ResourcePtr Adopt(T* resource) {
        ResourcePtr out;
        out.target = resource;
        return out;
    }
    ResourcePtr(const ResourcePtr& other) : ResourcePtr(other.target) {}
    ResourcePtr(ResourcePtr&& other) noexcept : target(std::exchange(other.target, nullptr)) {}
    template <typename U> ResourcePtr(const ResourcePtr<U>& other) : ResourcePtr(other.Get()) {}
    ~ResourcePtr() { Reset(); }

    ResourcePtr& operator=(const ResourcePtr& other) {
        if (this != &other) ResourcePtr(other).Swap(*this);
        return *this;
    }
    ResourcePtr& operator=(ResourcePtr&& other) noexcept {
        if (this != &other) ResourcePtr(std::move(other)).Swap(*this);
        return *this;
    }

    void Reset() {
        if (T* old = std::exchange(target, nullptr)) old->ReleaseReference();
    }
    void Swap(ResourcePtr& other) noexcept { std::swap(target, other.target); }
    // Gives up the reference without lowering the count (the counterpart of Adopt).
    T* Detach() { return std::exchange(target, nullptr); }

    T* Get() const { return target; }
    T* operator->() const { return target; }
    T& operator*() const { return *target; }
    explicit operator bool() const { return target != nullptr; }
    bool operator==(const ResourcePtr& other) const { return target == other.target; }

private:
    T* target = nullptr;
};

} // namespace ZYL
