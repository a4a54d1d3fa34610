// Profile slots: "profile_list.txt", creating, deleting and selecting slots, and save paths.
#include "Engine/Foundation/Storage/Profiles.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/SaveFolder.h"

#include <algorithm>

namespace ZYL {

namespace {

// Read and written in the root folder, beside the numbered slot folders.
const char ProfileListName[] = "profile_list.txt";
// The list holds three names, and a fourth line names the current slot.
constexpr int SlotCount = 3;

bool IsSlot(int index) {
    return index >= 0 && index < SlotCount;
}

// The slot whose name the fourth line repeats, or -1.
int32_t CurrentSlotOf(const std::vector<std::string>& lines) {
    // Fewer than four lines or an empty fourth line means no current slot, and the first slot with
    // that name wins. Example: the lines Ann, empty, Bob, Bob give 2.
    if (lines.size() <= 3 || lines[3].empty()) return -1;
    for (int i = 0; i < SlotCount; ++i)
        if (lines[i] == lines[3]) return i;
    return -1;
}

std::string WithoutLineBreaks(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != '\r' && c != '\n') result += c;
    return result;
}

} // namespace

ProfileSlots::ProfileSlots() : ProfileSlots(GetProfileFolder(-1)) {}

ProfileSlots::ProfileSlots(std::string saveFolder)
    : SaveFolder(saveFolder), rootFolder(std::move(saveFolder)) {
    ReadProfileList();
}

int32_t ReadCurrentProfileSlot(const std::string& saveFolder) {
    const std::string path = saveFolder + ProfileListName;
    if (!FS::FileExists(path)) return -1;
    std::vector<std::string> lines;
    FS::ReadLines(path, lines);
    return CurrentSlotOf(lines);
}

std::string ProfileSlots::GetSlotFolder(int index) const {
    return rootFolder + std::to_string(index) + "/";
}

void ProfileSlots::ReadProfileList() {
    const std::string path = rootFolder + ProfileListName;
    CurrentProfile = -1;
    if (FS::FileExists(path)) {
        // The lines are read as stored, the current slot is taken from the fourth, and then the
        // list is cut or padded to three names.
        FS::ReadLines(path, ProfileNames);
        CurrentProfile = CurrentSlotOf(ProfileNames);
        ProfileNames.resize(SlotCount);
    } else {
        // With no list yet, the root folder is made and three empty names are written, with no
        // current slot.
        FS::MakeDirectory(rootFolder);
        ProfileNames.assign(SlotCount, std::string());
        WriteProfileList();
    }
}

void ProfileSlots::WriteProfileList() {
    ProfileNames.resize(SlotCount);
    std::vector<std::string> lines = ProfileNames;
    // The current slot's name is repeated as the fourth line. If that slot's name is cleared, the
    // line is written empty and reads back as no current slot.
    if (IsSlot(CurrentProfile)) lines.push_back(ProfileNames[CurrentProfile]);
    FS::WriteLines(rootFolder + ProfileListName, lines);
}

void ProfileSlots::CreateProfile(int index, const std::string& name) {
    if (!IsSlot(index)) {
        LogWarning("Profile `%i` does not exist.", index);
        return;
    }
    if (!ProfileNames[index].empty()) {
        LogWarning("Profile `%s` already exists.", name.c_str());
        return;
    }
    // A line break would shift the lines of the list file.
    ProfileNames[index] = WithoutLineBreaks(name);
    const std::string folder = GetSlotFolder(index);
    FS::MakeDirectory(folder);
    // Capped at 32 so that 1 << i fits a uint32_t. Folders are named by mask, so three variants
    // give 1/, 2/ and 4/.
    const size_t variants = GameInfo ? std::min<size_t>(GameInfo->GetVariantCount(), 32) : 0;
    for (size_t i = 0; i < variants; ++i)
        FS::MakeDirectory(folder + std::to_string(uint32_t(1) << i) + "/");
    WriteProfileList();
}

void ProfileSlots::DeleteProfile(int index) {
    // Anything but a slot would name the save folder itself.
    if (!IsSlot(index)) {
        LogWarning("Profile `%i` does not exist.", index);
        return;
    }
    ProfileNames[index].clear();
    FS::DeleteDirectory(GetSlotFolder(index));
    WriteProfileList();
}

void ProfileSlots::SelectProfile(int index) {
    if (!IsSlot(index) || ProfileNames[index].empty()) {
        LogWarning("Profile `%i` does not exist.", index);
        return;
    }
    // Only a slot with a name can be chosen, and saves then go under its folder.
    SaveFolder = GetSlotFolder(index);
    CurrentProfile = index;
    WriteProfileList();
}

std::string ProfileSlots::GetSavePath(uint32_t mode, const SaveTarget& target, const char* name) const {
    const bool writing = (mode & 1) != 0;
    if (ReadSaves || writing) {
        std::string base = name ? name : target.FullPath;
        // Slashes become dashes so a scene path forms one file name: /Locations/Hall/ gives
        // scene-Locations-Hall-save.xml, and the Game's / gives scene-save.xml.
        for (char& c : base)
            if (c == '/') c = '-';
        std::string folder = SaveFolder;
        const uint32_t variant = GameInfo ? GameInfo->GetGameVariant() : 0;
        // A variant subfolder is added only when the target's flags share a bit with the current
        // variant. Example: variant 4 with flags 6 adds 4/, while flags 1 adds nothing.
        if (target.VariantFlags & variant) folder += std::to_string(variant) + "/";
        std::string path = folder + "scene" + base + "save.xml";
        // A write always takes the save path. A read takes it only when that file exists, and
        // otherwise falls back to the definition.
        if (writing || FS::FileExists(path)) return path;
    }
    return GetDefinitionPath(target, name);
}

std::string ProfileSlots::GetDefinitionPath(const SaveTarget& target, const char* name) const {
    const bool preview = PreviewMode;
    std::string definition;
    // A scene's definition lies under Scenes with its full path: /Locations/Hall/ gives
    // Scenes/Locations/Hall/scene.xml.
    if (target.IsGame)
        definition = preview ? "game.preview" : "game.xml";
    else
        definition =
            "Scenes" + std::string(name ? name : target.FullPath) + (preview ? "scene.preview" : "scene.xml");
    // Without a resolver, the bare name is returned.
    return Resolver ? Resolver->ResolvePath(definition) : definition;
}

ResultCode ProfileSlots::OpenSaveFile(FS::File*& file, uint32_t mode, const SaveTarget& target,
                                      const char* name) const {
    // The handle is made before the open, so file is set however Open ends.
    file = FS::NewFileHandle();
    return file->Open(GetSavePath(mode, target, name), mode);
}

} // namespace ZYL
