// Folder Foundation/Resources: resource manager and loader thread, images and fonts.
// Includes Render, Storage, Core and Platform.
// The resource manager: the registry of every asset, the load queue and its loader thread,
// path resolution with language variants from "resources.txt", and the save-folder fields.
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Storage/Profiles.h"
#include "Engine/Foundation/Resources/Resource.h"
#include "Engine/Foundation/Core/Strings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ZYL {

namespace Resource {
class Image;
class Font;
class Sound;
class Video;
} // namespace Resource
class Translation;
struct SoundOptions;

// The manager also holds the save folder and the profile slots (ProfileSlots), resolves the
// save code's definition paths, and offers the start-up its loader thread, data root and list.
class ResourceManager : public ProfileSlots, public IPathResolver, public IAppResources {
public:
    // The loader thread starts suspended: requests made before ResumeLoaderThread wait in the
    // queue. The profile list is read from the configured save folder.
    ResourceManager();
    // The same with the given save folder (ending with "/").
    explicit ResourceManager(std::string saveFolder);
    // Stops the loader thread, then unloads and deletes every resource.
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The folder every resolved path lies in, kept as given ("data/" until set); one without its
    // trailing "/" is joined to names with one.
    void SetDataRoot(const String& root) override;
    const String& GetDataRoot() const { return dataRoot; }
    // Reads "resources.txt" at the data root for the given language (for example "de").
    void LoadResourceList(std::string_view languageName);
    // The same with the language the Game names (SetLanguageSource); none gives no localisation.
    void LoadResourceList() override { LoadResourceList(languageSource ? languageSource() : String()); }
    void SetLanguageSource(std::function<String()> source) { languageSource = std::move(source); }
    // Lower-cases the name, inserts the language before the extension when "resources.txt"
    // lists the name for the current language, and joins it to the data root with one "/" (a
    // leading "/" names the root itself). A name that would lead out of the data root
    // (FS::WhyNameLeavesRoot) gives the empty path with a warning.
    String ResolvePath(const String& name) const;
    std::string ResolvePath(const std::string& name) override {
        return static_cast<const ResourceManager*>(this)->ResolvePath(name);
    }
    const String& GetLanguageSuffix() const { return languageSuffix; }
    int32_t GetLanguageBit() const { return languageBit; }

    // Null when the resolved path has no resource.
    Resource::Resource* FindResource(const String& resolvedPath) const;

    // Get-or-create; the returned reference is already counted.
    ResourcePtr<Resource::Image> GetImage(const String& name);
    ResourcePtr<Resource::Font> GetFont(const String& name);
    // Defined with their kinds: a sound keeps the name and options it was created with.
    ResourcePtr<Resource::Sound> GetSound(const String& fileName, Symbol soundName,
                                          const SoundOptions& options);
    ResourcePtr<Resource::Video> GetVideo(const String& name);
    ResourcePtr<Translation> GetTranslation(const String& name);

    // Get-or-create of any kind constructible from (manager, resolved path); `created` runs
    // once, on a new resource, before it is registered. A path registered under another kind
    // is a fatal report; when that returns the result is empty. A refused name gives the empty
    // result too.
    template <typename T, typename Created = void (*)(T&)>
    ResourcePtr<T> GetOrCreate(
        const String& name, Created created = [](T&) {});

    // Inserts at the front or the back; the same resource may stand in the queue more than once.
    void QueueLoad(Resource::Resource* resource, bool front);
    // The body of Resource::Unload: leaves the queue, waits out a running load, frees the data.
    int CancelLoad(Resource::Resource* resource);
    // Loads on the calling thread, never alongside the loader thread's load of the same resource.
    int LoadUrgently(Resource::Resource* resource);

    // Lets the suspended loader thread run. Once is enough; later calls do nothing.
    void ResumeLoaderThread() override;
    // Ends the loader thread after the resource in hand; the rest of the queue is abandoned.
    // Safe to call twice.
    void StopLoaderThread();
    bool IsLoaderThreadRunning() const { return loaderThread.joinable(); }
    bool IsStopRequested() const { return stopFlag.load(std::memory_order_acquire); }
    bool OnLoaderThread() const;

    // Unloads and deletes every resource, whatever its count; empties the registry and queue.
    void UnloadAll();

    // Runs while the main thread waits for the loader thread to finish a resource: at start-up
    // the game installs the social update, the texture queue and the SDL event pump here. A
    // fatal report the loader thread hands over meanwhile is raised by the wait itself.
    void SetLoadWaitPump(std::function<void()> pump) { loadWaitPump = std::move(pump); }

    // Memory held by loaded resources. Updated from both threads; never wraps below zero.
    uint64_t GetLoadedBytes() const { return loadedBytes.load(std::memory_order_acquire); }
    void AddLoadedBytes(uint64_t bytes) { loadedBytes.fetch_add(bytes, std::memory_order_acq_rel); }
    void SubtractLoadedBytes(uint64_t bytes);
    void SetLoadedBytes(uint64_t bytes) { loadedBytes.store(bytes, std::memory_order_release); }

    // Entries the loader thread has taken off the queue, less the cancelled ones.
    uint32_t GetLoadsDone() const { return loadsDone.load(std::memory_order_acquire); }
    size_t GetQueueLength() const;
    size_t GetResourceCount() const { return registry.size(); }
    // True while the loader thread works on the resource.
    bool IsBeingLoaded(const Resource::Resource* resource) const {
        return currentLoad.load(std::memory_order_acquire) == resource;
    }

private:
    void StartLoaderThread();
    void LoaderThreadMain();
    void WaitWhileLoaderHolds(const Resource::Resource* resource);
    void Register(const String& path, std::unique_ptr<Resource::Resource> resource);

    std::atomic<uint64_t> loadedBytes{0};
    String dataRoot = "data/";
    String languageSuffix;
    int32_t languageBit = 0;

    // Guards the queue, the urgent list and registry insertion. Never held while decoding.
    mutable std::recursive_mutex lock;
    std::list<Resource::Resource*> queue;
    std::vector<Resource::Resource*> urgentLoads;
    std::atomic<Resource::Resource*> currentLoad{nullptr};
    std::atomic<uint32_t> loadsDone{0};
    std::map<String, std::unique_ptr<Resource::Resource>> registry;
    std::unordered_map<String, int32_t> localisation;

    // The start gate, the 33 ms sleep and the stop request share one wake-up.
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool resumed = false;
    std::atomic<bool> stopFlag{false};
    std::thread loaderThread;
    std::thread::id loaderThreadId;

    std::function<void()> loadWaitPump;
    std::function<String()> languageSource;
};

template <typename T, typename Created>
ResourcePtr<T> ResourceManager::GetOrCreate(const String& name, Created created) {
    const String path = ResolvePath(name);
    if (path.empty()) return {};
    if (Resource::Resource* existing = FindResource(path)) {
        T* typed = dynamic_cast<T*>(existing);
        if (!typed) {
            LogError("Resource {%s} already exists as another kind", path.c_str());
            return {};
        }
        return ResourcePtr<T>(typed);
    }
    auto resource = std::make_unique<T>(this, path);
    T* typed = resource.get();
    created(*typed);
    Register(path, std::move(resource));
    return ResourcePtr<T>(typed);
}

} // namespace ZYL
