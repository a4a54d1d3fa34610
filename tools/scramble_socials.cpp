// Scrambles a plain "socials.json" for the game, or unscrambles one back to plain text, with the
// key of the setting cvSocialsKey: its built-in default, the value a game's config.lua gives it,
// or a key given on the command line. Plain text must be a JSON object; the tool refuses to
// scramble anything else and to write an unscrambled file that is not one.
#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Social/SocialScrambling.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

namespace {

const char* const Usage =
    "usage: scramble_socials scramble|unscramble INPUT OUTPUT [--config CONFIG.lua | --key HEX32]\n";

// Warnings of the engine code (a bad key setting, a config file that cannot be read) go to stderr.
class ErrorStreamSink final : public LogSink {
public:
    void Write(ZYL::LogLevel level, const char* text) override {
        if (level >= ZYL::LogLevel::Warn) std::fprintf(stderr, "%s\n", text);
    }
};

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool IsJsonObject(const std::string& text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError() && document.IsObject();
}

int Fail(const std::string& message) {
    std::cerr << "scramble_socials: " << message << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace ZYL;
    AddLogSink(std::make_unique<ErrorStreamSink>());
    if (argc != 4 && argc != 6) {
        std::cerr << Usage;
        return 2;
    }
    const std::string mode = argv[1];
    if (mode != "scramble" && mode != "unscramble") {
        std::cerr << Usage;
        return 2;
    }
    if (argc == 6) {
        const std::string option = argv[4];
        if (option == "--config") {
            RunConfigScript(argv[5]);
        } else if (option == "--key") {
            if (!Social::ParseSocialsKey(argv[5]))
                return Fail("the key must be 32 hex digits whose bytes are all 80 or above");
            cvSocialsKey.Set(argv[5]);
        } else {
            std::cerr << Usage;
            return 2;
        }
    }
    std::string bytes;
    if (!ReadWhole(argv[2], bytes)) return Fail(std::string("cannot read ") + argv[2]);
    if (mode == "scramble" && !IsJsonObject(bytes)) return Fail(std::string(argv[2]) + " is not a JSON object");
    Social::ScrambleSocials(bytes, Social::CurrentSocialsKey());
    if (mode == "unscramble" && !IsJsonObject(bytes))
        return Fail(std::string(argv[2]) + " does not unscramble to a JSON object with this key");
    if (!WriteWhole(argv[3], bytes)) return Fail(std::string("cannot write ") + argv[3]);
    return 0;
}
