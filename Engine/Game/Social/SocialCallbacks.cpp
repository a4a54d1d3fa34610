// Social callbacks, proxies and the proxy pool.
#include "Engine/Game/Social/SocialCallbacks.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/Typeable.h"

#include <cstring>
#include <memory>

namespace ZYL::Social {

// --- Responses --------------------------------------------------------------------------------------

SocialResponse SocialResponse::FromInteger(uint64_t integer) {
    SocialResponse response;
    response.kind = Integer;
    response.value = integer;
    return response;
}

SocialResponse SocialResponse::FromDouble(double number) {
    SocialResponse response;
    response.kind = Double;
    // The double's bits go into the same field the integer form uses. memcpy copies the
    // representation without breaking aliasing rules, and kind tells ToProperty how to read the
    // bits back.
    std::memcpy(&response.value, &number, sizeof number);
    return response;
}

SocialResponse SocialResponse::FromString(std::string text) {
    SocialResponse response;
    response.kind = Text;
    response.text = std::move(text);
    return response;
}

SocialResponse SocialResponse::FromBool(bool flag) {
    SocialResponse response;
    response.kind = Boolean;
    // All bytes are zeroed first, so only the first byte carries the flag and the rest are known.
    // ToProperty therefore tests bytes[0] alone.
    unsigned char bytes[sizeof response.value] = {};
    bytes[0] = flag ? 1 : 0;
    std::memcpy(&response.value, bytes, sizeof bytes);
    return response;
}

Property SocialResponse::ToProperty() const {
    switch (kind) {
    case Integer:
        // Integers become doubles, so values above 2^53 lose their low bits. For example, 2^53 + 1
        // reads back as 2^53.
        return Property(static_cast<double>(value));
    case Double: {
        double number = 0.0;
        std::memcpy(&number, &value, sizeof number);
        return Property(number);
    }
    case Text:
        return Property(text);
    case Boolean: {
        unsigned char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof bytes);
        return Property(bytes[0] != 0);
    }
    // Any kind not listed above gives an empty Property.
    default:
        return Property();
    }
}

// --- The pool ---------------------------------------------------------------------------------------

namespace {

// Blocks form a singly linked list owned through next. Slots never move, so a proxy pointer stays
// valid while its block lives. used counts the slots whose inUse is set.
struct ProxyBlock {
    std::unique_ptr<ProxyBlock> next;
    uint32_t used = 0;
    ScriptableSocialProxy slots[SocialProxiesPerBlock];
};

// The first block is built before main runs; the blocks linked to it go when it does, at exit.
ProxyBlock firstBlock;

// Finds the block by address range, because a proxy holds no link to its block. number counts
// blocks from 0 at firstBlock. A pointer outside every block gives null and leaves *index
// untouched.
ProxyBlock* BlockOf(const ScriptableSocialProxy* proxy, int* index = nullptr) {
    int number = 0;
    for (ProxyBlock* block = &firstBlock; block; block = block->next.get(), ++number) {
        if (proxy >= block->slots && proxy < block->slots + SocialProxiesPerBlock) {
            if (index) *index = number;
            return block;
        }
    }
    return nullptr;
}

} // namespace

ScriptableSocialProxy* AllocateSocialProxy() {
    ProxyBlock* block = &firstBlock;
    // Skips full blocks and adds one block when the last is full, so the loop stops at a block
    // with room.
    while (block->used >= SocialProxiesPerBlock) {
        if (!block->next) block->next = std::make_unique<ProxyBlock>();
        block = block->next.get();
    }
    // used counts the slots whose inUse is set, so a block below capacity has a free slot to find
    // here.
    for (ScriptableSocialProxy& slot : block->slots) {
        if (slot.inUse) continue;
        ++block->used;
        slot.inUse = true;
        slot.finishing = false;
        // Bumping generation on every hand-out lets anyone holding an older pointer, such as
        // ScriptCallback or Finish, tell that the slot now serves another request.
        ++slot.generation;
        slot.target = nullptr;
        slot.next = nullptr;
        return &slot;
    }
    return nullptr;
}

void ReleaseSocialProxy(ScriptableSocialProxy* proxy) {
    if (!proxy) return;
    // BlockOf also rejects a pointer that is not a pool slot, so such a pointer is ignored.
    ProxyBlock* block = BlockOf(proxy);
    // A slot given back twice would lower the count below what is in use and hand one slot out twice.
    if (!block || !proxy->inUse) return;
    // generation is left alone here; the next AllocateSocialProxy that takes this slot bumps it.
    --block->used;
    proxy->inUse = false;
    proxy->target = nullptr;
    proxy->next = nullptr;
}

// Gives -1 for a pointer outside the pool; otherwise 0 for firstBlock, 1 for the block after it,
// and so on.
int SocialProxyBlockOf(const ScriptableSocialProxy* proxy) {
    int index = -1;
    BlockOf(proxy, &index);
    return index;
}

// Sums the per-block counters and does not scan the slots.
uint32_t SocialProxiesInUse() {
    uint32_t used = 0;
    for (const ProxyBlock* block = &firstBlock; block; block = block->next.get())
        used += block->used;
    return used;
}

// Returns early for a null target or a failed allocation, so no slot is taken. The generation
// recorded is the one this allocation just set.
ScriptCallback::ScriptCallback(Scriptable* target) {
    if (!target) return;
    proxy = AllocateSocialProxy();
    if (!proxy) return;
    proxy->SetTarget(target);
    generation = proxy->GetGeneration();
}

bool ScriptCallback::Settle(bool answer) {
    // A false answer means nothing will report to the slot, so the slot is given back at once. The
    // generation check stops it from freeing a slot that another request has already reused. The
    // pointer is dropped either way, so a second Settle only returns its answer.
    if (!answer && proxy && proxy->IsInUse() && proxy->GetGeneration() == generation) ReleaseSocialProxy(proxy);
    proxy = nullptr;
    return answer;
}

// --- ScriptableSocialProxy --------------------------------------------------------------------------

void ScriptableSocialProxy::Finish(const char* event, const char* suffix, const SocialResponse& response,
                                   bool success) {
    // A report reaching a slot that is already free belongs to a request that gave it up; one
    // reaching it again from its own next callback is the same outcome once more.
    if (!inUse || finishing) return;
    // For example, event "Login" with suffix "Success" gives the handler name "LoginSuccess"; a
    // null event gives just the suffix.
    const std::string name = std::string(event ? event : "") + suffix;
    // The target may have gone while the request was out.
    if (target && FindLiveTypeable(target)) target->CallEvent(name.c_str(), response.ToProperty());
    // The slot stays this request's until the next callback has had the outcome too.
    const uint32_t mine = generation;
    // Set before forwarding, so a report that comes back into this slot through the next callback
    // returns at the guard above and does not call the target twice.
    finishing = true;
    if (ISocialCallback* following = next) {
        if (success)
            following->OnSuccess(event, response);
        else
            following->OnFailure(event, response);
    }
    // The next callback may have given the slot back itself, and it may be another request's now.
    if (inUse && generation == mine) {
        // If the slot was released or reallocated meanwhile, this step is skipped. A released
        // slot's finishing flag is reset by its next allocation.
        finishing = false;
        ReleaseSocialProxy(this);
    }
}

void ScriptableSocialProxy::OnSuccess(const char* event, const SocialResponse& response) {
    Finish(event, "Success", response, true);
}

void ScriptableSocialProxy::OnFailure(const char* event, const SocialResponse& response) {
    Finish(event, "Failure", response, false);
}

// Progress does not end the request. The slot stays in use and finishing is not checked, so
// progress may arrive any number of times before Finish.
void ScriptableSocialProxy::OnProgress(const char* event, double value) {
    if (!inUse) return;
    const std::string name = std::string(event ? event : "") + "Progress";
    if (target && FindLiveTypeable(target)) target->CallEvent(name.c_str(), Property(value));
    if (next) next->OnProgress(event, value);
}

// The copy shares next and target with this proxy, so both forward to the same following callback.
// It gets its own fresh generation, and the result is null when no slot is given.
ISocialCallback* ScriptableSocialProxy::Clone() {
    ScriptableSocialProxy* copy = AllocateSocialProxy();
    if (!copy) return nullptr;
    copy->next = next;
    copy->target = target;
    return copy;
}

// --- GlobalSocialProxy ------------------------------------------------------------------------------

void GlobalSocialProxy::OnSuccess(const char* event, const SocialResponse& response) {
    // Without game services the global event is skipped, but the chain still continues.
    if (IGameServices* game = GetGameServices()) game->CallGlobalEvent(event ? event : "", response.ToProperty());
    if (next) next->OnSuccess(event, response);
}

// Failures end here with an error log and are not passed on to next.
void GlobalSocialProxy::OnFailure(const char*, const SocialResponse&) {
    LogError("Calling global callback support only success!");
}

// Progress is logged as an error too and goes no further down the chain.
void GlobalSocialProxy::OnProgress(const char*, double) {
    LogError("Calling global callback support only success!");
}

// --- CallbackSocialProxy ----------------------------------------------------------------------------

void CallbackSocialProxy::OnSuccess(const char* event, const SocialResponse& response) {
    // function is told first, with true for success, and then the chain continues. A null function
    // is skipped.
    if (function) function(true, response);
    if (next) next->OnSuccess(event, response);
}

void CallbackSocialProxy::OnFailure(const char* event, const SocialResponse& response) {
    if (function) function(false, response);
    if (next) next->OnFailure(event, response);
}

// There is no progress form of function here, so progress only passes along the chain.
void CallbackSocialProxy::OnProgress(const char* event, double value) {
    if (next) next->OnProgress(event, value);
}

} // namespace ZYL::Social
