// SoundFade: a sound of the Game fades between two volumes, once or back and forth; the sound
// engine makes the ramp and the effect acts when it is over.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Sound/ResourceSound.h"
#include "Engine/Foundation/Sound/SoundChannel.h"
#include "Engine/Foundation/Sound/SoundSource.h"
#include "Engine/Scene/Effects/Easing.h"
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Model/GameServices.h"

#include <utility>

namespace ZYL {

namespace {

// The Game's sound of the name; the lookup warns when there is none.
Resource::Sound* FindGameSound(const String& name) {
    if (IGameServices* services = GetGameServices()) return services->GetSound(name.c_str());
    LogWarning("Could not find sound `%s`", name.c_str());
    return nullptr;
}

// A sound without data has no channels and counts as not fading.
bool IsFading(const Resource::Sound& sound) {
    const SoundSource* source = sound.GetSource();
    const SoundChannel* last = source ? source->GetLastChannel() : nullptr;
    return last && (last->GetFlags() & ChannelFading);
}

} // namespace

std::vector<EffectKind::ParameterBinding> SoundFade::Parameters() {
    return {{"Start volume", &StartValue},
            {"End volume", &EndValue},
            {"In time", &InTime},
            {"Sound name", &SoundName},
            {"At end", EnumField{&AtEnd, AtEndWords}},
            {"Interpolation", EnumField{&InterpolationFunction, InterpolationWords}}};
}

std::vector<EffectKind::SavedBinding> SoundFade::SavedFields() {
    return {{"StartValue", &StartValue}, {"EndValue", &EndValue},
            {"InTime", &InTime},         {"SoundName", &SoundName},
            {"AtEnd", &AtEnd},           {"InterpolationFunction", &InterpolationFunction}};
}

void SoundFade::OnStart() {
    WarnUnlessPositiveTime(InTime);
    // A name the Game does not know is warned about once, and the effect ends.
    Resource::Sound* sound = FindGameSound(SoundName);
    if (!sound) {
        Stop();
        return;
    }
    sound->FadeTo(static_cast<float>(StartValue), 0.0f);
    sound->FadeTo(static_cast<float>(EndValue), static_cast<float>(InTime));
}

bool SoundFade::Update(double) {
    Resource::Sound* sound = FindGameSound(SoundName);
    if (!sound) {
        Stop();
        return true;
    }
    if (IsFading(*sound)) return true;
    switch (AtEnd) {
    case AtEndStop:
        sound->FadeTo(static_cast<float>(EndValue), 0.0f);
        Stop();
        break;
    case AtEndReverse:
        std::swap(StartValue, EndValue);
        sound->FadeTo(static_cast<float>(EndValue), static_cast<float>(InTime));
        break;
    case AtEndRestart:
        sound->FadeTo(static_cast<float>(StartValue), 0.0f);
        sound->FadeTo(static_cast<float>(EndValue), static_cast<float>(InTime));
        break;
    case AtEndReset:
        sound->FadeTo(static_cast<float>(StartValue), 0.0f);
        Stop();
        break;
    default:
        break;
    }
    return true;
}

} // namespace ZYL
