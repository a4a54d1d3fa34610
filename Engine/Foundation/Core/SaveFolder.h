// The per-user save folder and the profile folders inside it.
#pragma once

#include <string>

namespace ZYL {

// SDL's preferences folder for the publisher and "<game> Saves", whitespace removed from
// both; ends with "/". Falls back to the working folder ("./") with a warning when SDL
// cannot give one (no home folder).
std::string GetSaveFolder(const std::string& publisher, const std::string& gameName);

// -1 gives the save folder of cvPublisherName and cvGameName, 0-2 a profile folder inside it
// (the digit and "/"). Any other index warns and gives the empty string.
std::string GetProfileFolder(int index);

} // namespace ZYL
