// Profile slots: "profile_list.txt", creating, deleting and selecting slots, and save paths.
#include "Engine/Foundation/Profiles.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/SaveFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ZYL {

namespace {

// The list holds one line per slot name, then, when a profile is current, a fourth line repeating
// that profile's name.
const char ProfileListName[] = "profile_list.txt";
constexpr int SlotCount = 3;

bool IsSlot(int index) {
    return index >= 0 && index < SlotCount;
}

// Small file helpers of the save folder.
bool PathExists(const std::string& path) {
    std::error_code error;
    // The error_code overload does not throw; an error counts as the path not existing.
    return std::filesystem::exists(path, error);
}

void MakeFolder(const std::string& folder) {
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directory(folder, error);
    if (error) LogWarning("Cannot create directory `%s`: Error %i", folder.c_str(), error.value());
}

void DeleteFolder(const std::string& folder) {
    std::error_code error;
    // A missing folder removes nothing and is no error.
    std::filesystem::remove_all(folder, error);
    if (error)
        LogWarning("Could not delete directory {%s} (Error %u)", folder.c_str(), unsigned(error.value()));
}

// Splits at every line feed; a last part without one counts when not empty; carriage
// returns stay in the lines.
bool ReadLinesOf(const std::string& path, std::vector<std::string>& lines) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::string text;
    char buffer[1024];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, count);
    std::fclose(file);
    // The caller's lines are kept when the file cannot be opened. "a\nb\n\nc" gives "a", "b", "",
    // "c", while "a\n" gives just "a".
    lines.clear();
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return true;
}

// The whole text goes to a hidden file in the same folder first, so the old file stays
// intact until the rename replaces it.
bool WriteFileReplacing(const std::string& path, const std::string& text) {
    const std::filesystem::path target(path);
    const std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".tmp")).string();
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        LogWarning("Could not open file `%s`", path.c_str());
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A write error can surface only at the flush or close, so their results are checked as well.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // On any failure the temporary file is removed and the target is left as it was.
        std::remove(temporary.c_str());
        LogWarning("Could not write file `%s`", path.c_str());
        return false;
    }
    return true;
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
    // The slot names and CurrentProfile are known as soon as construction ends.
    ReadProfileList();
}

std::string ProfileSlots::GetSlotFolder(int index) const {
    // With a root of "saves/", slot 1 is "saves/1/".
    return rootFolder + std::to_string(index) + "/";
}

void ProfileSlots::ReadProfileList() {
    const std::string path = rootFolder + ProfileListName;
    CurrentProfile = -1;
    if (PathExists(path)) {
        std::vector<std::string> lines;
        if (ReadLinesOf(path, lines)) ProfileNames = std::move(lines);
        // The current profile is found by name: the first of the three slots whose name equals the
        // fourth line wins. An empty or absent fourth line selects none.
        if (ProfileNames.size() > 3 && !ProfileNames[3].empty()) {
            for (int i = 0; i < SlotCount; ++i) {
                if (ProfileNames[i] == ProfileNames[3]) {
                    CurrentProfile = i;
                    break;
                }
            }
        }
        // This drops the fourth line and pads a short file with empty names. When the file cannot
        // be read, the names kept from before are padded.
        ProfileNames.resize(SlotCount);
    } else {
        // A missing list creates the root folder and writes three empty lines.
        MakeFolder(rootFolder);
        ProfileNames.assign(SlotCount, std::string());
        WriteProfileList();
    }
}

void ProfileSlots::WriteProfileList() {
    ProfileNames.resize(SlotCount);
    std::string text;
    for (const std::string& name : ProfileNames)
        text += name + "\n";
    // With names "Ann", "" and "Bob" and slot 2 current, the text is "Ann\n\nBob\nBob\n".
    // ReadProfileList matches the last line back to the slot.
    if (IsSlot(CurrentProfile)) text += ProfileNames[CurrentProfile] + "\n";
    WriteFileReplacing(rootFolder + ProfileListName, text);
}

void ProfileSlots::CreateProfile(int index, const std::string& name) {
    if (!IsSlot(index)) {
        LogWarning("Profile `%i` does not exist.", index);
        return;
    }
    if (!ProfileNames[index].empty()) {
        // An occupied slot is refused; the warning shows the name that was asked for.
        LogWarning("Profile `%s` already exists.", name.c_str());
        return;
    }
    // A line break would shift the lines of the list file.
    ProfileNames[index] = WithoutLineBreaks(name);
    const std::string folder = GetSlotFolder(index);
    MakeFolder(folder);
    // There is one subfolder per game variant, named by its bit value: 3 variants give "1/", "2/"
    // and "4/". The cap of 32 keeps the shift inside 32 bits.
    const size_t variants = GameInfo ? std::min<size_t>(GameInfo->GetVariantCount(), 32) : 0;
    for (size_t i = 0; i < variants; ++i)
        MakeFolder(folder + std::to_string(uint32_t(1) << i) + "/");
    WriteProfileList();
}

void ProfileSlots::DeleteProfile(int index) {
    // Anything but a slot would name the save folder itself.
    if (!IsSlot(index)) {
        LogWarning("Profile `%i` does not exist.", index);
        return;
    }
    ProfileNames[index].clear();
    DeleteFolder(GetSlotFolder(index));
    // When this was the current profile, the fourth line written is now empty, so the next read
    // selects no profile.
    WriteProfileList();
}

void ProfileSlots::SelectProfile(int index) {
    // An empty slot cannot be selected.
    if (!IsSlot(index) || ProfileNames[index].empty()) {
        LogWarning("Profile `%i` does not exist.", index);
        return;
    }
    SaveFolder = GetSlotFolder(index);
    CurrentProfile = index;
    WriteProfileList();
}

std::string ProfileSlots::GetSavePath(uint32_t mode, const SaveTarget& target, const char* name) const {
    // Bit 0 of mode means writing. A read uses a save only when ReadSaves is set and the file
    // exists.
    const bool writing = (mode & 1) != 0;
    if (ReadSaves || writing) {
        std::string base = name ? name : target.FullPath;
        // Slashes are flattened, so the name "/levels/a" gives the file "scene-levels-asave.xml"
        // in the folder.
        for (char& c : base)
            if (c == '/') c = '-';
        std::string folder = SaveFolder;
        const uint32_t variant = GameInfo ? GameInfo->GetGameVariant() : 0;
        // The variant subfolder is used only when the target's flags include the running variant's
        // bit.
        if (target.VariantFlags & variant) folder += std::to_string(variant) + "/";
        std::string path = folder + "scene" + base + "save.xml";
        if (writing || PathExists(path)) return path;
    }
    // Otherwise the path falls back to the game or scene definition, resolved through Resolver
    // when there is one.
    const bool preview = GameInfo && GameInfo->IsPreviewMode();
    std::string definition;
    if (target.IsGame)
        definition = preview ? "game.preview" : "game.xml";
    else
        definition =
            "Scenes" + std::string(name ? name : target.FullPath) + (preview ? "scene.preview" : "scene.xml");
    return Resolver ? Resolver->ResolvePath(definition) : definition;
}

} // namespace ZYL
