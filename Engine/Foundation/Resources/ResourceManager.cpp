// The resource manager: registry, load queue, loader thread, cancelling and path resolution.
#include "Engine/Foundation/Resources/ResourceManager.h"

#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace ZYL {

namespace {

// Between passes the loader thread sleeps this long; QueueLoad does not wake it, so a request made
// during the sleep waits for the next pass, about 30 passes a second.
constexpr auto LoaderPassInterval = std::chrono::milliseconds(33);

// Decimal value of the text, parsed as a signed long that stops at the first non-digit.
int32_t ParseDecimal(const char* begin, const char* end) {
    // An empty or inverted range counts as 0; strtol stops at the first non-digit, so "12x" gives
    // 12 and "abc" gives 0.
    if (begin >= end) return 0;
    const std::string text(begin, end);
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

ResourceManager::ResourceManager() {
    StartLoaderThread();
}

ResourceManager::ResourceManager(std::string saveFolder) : ProfileSlots(std::move(saveFolder)) {
    StartLoaderThread();
}

void ResourceManager::StartLoaderThread() {
    // Resolver is set before the thread starts, so resolution through it works from construction
    // on.
    Resolver = this;
    try {
        loaderThread = std::thread([this] { LoaderThreadMain(); });
        loaderThreadId = loaderThread.get_id();
    } catch (const std::system_error&) {
        LogError("Could not create thread");
    }
}

ResourceManager::~ResourceManager() {
    // The thread is stopped first so that no load is running on a resource UnloadAll frees.
    StopLoaderThread();
    UnloadAll();
}

void ResourceManager::SetDataRoot(const String& root) {
    dataRoot = root;
}

String ResourceManager::ResolvePath(const String& name) const {
    String resolved = ToLowerCopy(name);
    const auto entry = localisation.find(resolved);
    const int32_t mask = entry == localisation.end() ? 0 : entry->second;
    // With languageBit 2, suffix ".de" and "menu.png" listed with mask 6, the result is
    // "menu.de.png"; a name without a dot gets the suffix at its end.
    if (mask & languageBit) {
        const size_t dot = resolved.rfind('.');
        if (dot == String::npos) {
            resolved += languageSuffix;
        } else {
            resolved.insert(dot, languageSuffix);
        }
    }
    // Names reach here from the player's files too; none may lead out of the game's data. A leading
    // "/" names the data root itself.
    std::string_view below;
    if (const char* why = FS::WhyNameLeavesRoot(resolved, &below)) {
        LogWarning("Resource name `%s` %s and was refused", resolved.c_str(), why);
        return String();
    }
    // The root may come without its "/" ("zylroot=./game"); an empty root is the current folder.
    if (dataRoot.empty() || dataRoot.back() == '/') return dataRoot + String(below);
    return dataRoot + '/' + String(below);
}

void ResourceManager::LoadResourceList(std::string_view languageName) {
    const String path = ResolvePath("resources.txt");
    if (!FS::FileExists(path)) return;
    FS::File file;
    FileView view;
    if (file.Open(path, FileModeRead) != 0 || file.Map(view, 0, 0) != 0) {
        LogError("Can't map resources.txt!");
        return;
    }
    // The suffix is set even when the header has no line for the language; languageBit then keeps
    // its earlier value.
    languageSuffix = "." + String(languageName);

    const char* cursor = reinterpret_cast<const char*>(view.data);
    const char* const end = cursor + view.size;
    auto find = [end](const char* from, char c) {
        const void* found = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
        return found ? static_cast<const char*>(found) : end;
    };
    // Steps past a line feed, or stays at end when the last line has none.
    auto after = [end](const char* lineFeed) { return lineFeed < end ? lineFeed + 1 : end; };

    // Header: "key;value" lines up to the first empty line.
    while (cursor < end && *cursor != '\n') {
        const char* semicolon = find(cursor, ';');
        const char* lineFeed = find(semicolon, '\n');
        // Only the text before the semicolon is compared, so the line "de;2" matches "de" and sets
        // languageBit to 2.
        if (std::string_view(cursor, size_t(semicolon - cursor)) == languageName) {
            // The min keeps the value range empty when no semicolon was found and semicolon is
            // end.
            languageBit = ParseDecimal(std::min(semicolon + 1, lineFeed), lineFeed);
            cursor = after(lineFeed);
            // After a match the rest of the header is skipped up to its empty line.
            while (cursor < end && *cursor != '\n')
                cursor = after(find(cursor, '\n'));
            break;
        }
        cursor = after(lineFeed);
    }
    // Steps over the empty line that separates the header from the entries.
    if (cursor < end) ++cursor;

    // Entries: "path;mask" lines up to the next empty line.
    while (cursor < end && *cursor != '\n') {
        const char* semicolon = find(cursor, ';');
        const char* lineFeed = find(semicolon, '\n');
        // emplace keeps the first entry for a path and ignores later duplicates; paths are stored
        // as written, while ResolvePath looks them up lower-cased.
        localisation.emplace(String(cursor, semicolon),
                             ParseDecimal(std::min(semicolon + 1, lineFeed), lineFeed));
        cursor = after(lineFeed);
    }
    file.Unmap(view);
}

Resource::Resource* ResourceManager::FindResource(const String& resolvedPath) const {
    const auto found = registry.find(resolvedPath);
    return found == registry.end() ? nullptr : found->second.get();
}

void ResourceManager::Register(const String& path, std::unique_ptr<Resource::Resource> resource) {
    std::lock_guard guard(lock);
    registry.emplace(path, std::move(resource));
}

void ResourceManager::QueueLoad(Resource::Resource* resource, bool front) {
    std::lock_guard guard(lock);
    if (front) {
        queue.push_front(resource);
    } else {
        queue.push_back(resource);
    }
}

size_t ResourceManager::GetQueueLength() const {
    std::lock_guard guard(lock);
    return queue.size();
}

void ResourceManager::WaitWhileLoaderHolds(const Resource::Resource* resource) {
    while (IsBeingLoaded(resource)) {
        RaisePendingFatalReport();
        if (loadWaitPump) loadWaitPump();
        // The pump may let the loader finish, so the thread yields only if the resource is still
        // held.
        if (IsBeingLoaded(resource)) std::this_thread::yield();
    }
}

int ResourceManager::CancelLoad(Resource::Resource* resource) {
    {
        std::lock_guard guard(lock);
        // Removes every occurrence of the resource from the queue.
        queue.remove(resource);
        uint32_t done = loadsDone.load(std::memory_order_acquire);
        // Takes one entry back from the done count without going below zero, so 0 stays 0.
        while (done > 0 && !loadsDone.compare_exchange_weak(done, done - 1, std::memory_order_acq_rel)) {
        }
    }
    // The loader clears currentLoad before it takes the lock again, so this wait ends even when
    // the caller holds the recursive lock.
    WaitWhileLoaderHolds(resource);
    const int result = resource->FreeData();
    // The state is reset whatever FreeData returned.
    resource->SetState(Resource::StateUnloaded);
    return result;
}

int ResourceManager::LoadUrgently(Resource::Resource* resource) {
    {
        // From here on the loader thread leaves this resource to us.
        std::lock_guard guard(lock);
        urgentLoads.push_back(resource);
    }
    WaitWhileLoaderHolds(resource);
    const int result = resource->Load();
    // Only a successful load is promoted.
    if (result == 0) resource->ChangeState(Resource::StateQueued, Resource::StateReady);
    {
        std::lock_guard guard(lock);
        // Erased only after the load, so a loader pass that pops this resource meanwhile skips it
        // instead of loading it a second time.
        urgentLoads.erase(std::find(urgentLoads.begin(), urgentLoads.end(), resource));
    }
    return result;
}

void ResourceManager::ResumeLoaderThread() {
    {
        std::lock_guard guard(wakeMutex);
        // Set under wakeMutex so the start gate's predicate cannot miss it between its check and
        // its sleep.
        resumed = true;
    }
    wake.notify_all();
}

void ResourceManager::StopLoaderThread() {
    if (!loaderThread.joinable()) return;
    {
        std::lock_guard guard(wakeMutex);
        // Stored under wakeMutex for the same reason, so neither the start gate nor the 33 ms
        // sleep misses the notification.
        stopFlag.store(true, std::memory_order_release);
    }
    wake.notify_all();
    loaderThread.join();
    // Cleared after the join so no waiter keeps seeing a resource the thread held when it ended.
    currentLoad.store(nullptr, std::memory_order_release);
}

bool ResourceManager::OnLoaderThread() const {
    return loaderThreadId != std::thread::id() && std::this_thread::get_id() == loaderThreadId;
}

void ResourceManager::LoaderThreadMain() {
    {
        std::unique_lock gate(wakeMutex);
        // Waits for ResumeLoaderThread or a stop; a stop before resuming skips the loop entirely.
        wake.wait(gate, [this] { return resumed || stopFlag.load(std::memory_order_acquire); });
    }
    while (!stopFlag.load(std::memory_order_acquire)) {
        {
            std::unique_lock guard(lock);
            // The stop request is checked before each entry, which abandons the rest of the queue.
            while (!queue.empty() && !stopFlag.load(std::memory_order_acquire)) {
                Resource::Resource* resource = queue.front();
                queue.pop_front();
                const bool urgent =
                    std::find(urgentLoads.begin(), urgentLoads.end(), resource) != urgentLoads.end();
                if (!urgent) {
                    // Published before the IsLoaded check, so a waiting main thread sees the
                    // resource as held from the moment it is taken.
                    currentLoad.store(resource, std::memory_order_release);
                    if (!resource->IsLoaded()) {
                        // The lock is released for the load so QueueLoad, CancelLoad and
                        // LoadUrgently on other threads are not blocked by decoding.
                        guard.unlock();
                        std::this_thread::yield();
                        if (resource->Load() == 0)
                            resource->ChangeState(Resource::StateQueued, Resource::StateReady);
                        // Cleared before the lock is taken again, so a main thread that waits for
                        // this resource while holding the lock is never stuck.
                        currentLoad.store(nullptr, std::memory_order_release);
                        guard.lock();
                    }
                    // Also clears the entry when the resource turned out to be loaded already.
                    currentLoad.store(nullptr, std::memory_order_release);
                }
                // Every entry taken counts, including urgent and already loaded ones.
                loadsDone.fetch_add(1, std::memory_order_acq_rel);
            }
        }
        std::unique_lock sleep(wakeMutex);
        // Wakes early only for a stop; otherwise the next pass starts after 33 ms.
        wake.wait_for(sleep, LoaderPassInterval, [this] { return stopFlag.load(std::memory_order_acquire); });
    }
}

void ResourceManager::UnloadAll() {
    // The lock is recursive, so each Unload can take it again through CancelLoad on this thread.
    std::lock_guard guard(lock);
    for (auto& [path, resource] : registry)
        resource->Unload();
    registry.clear();
    queue.clear();
}

void ResourceManager::SubtractLoadedBytes(uint64_t bytes) {
    uint64_t held = loadedBytes.load(std::memory_order_acquire);
    // Clamps at zero: with 100 held, subtracting 150 leaves 0.
    while (!loadedBytes.compare_exchange_weak(held, held > bytes ? held - bytes : 0,
                                              std::memory_order_acq_rel)) {
    }
}

} // namespace ZYL
