// The four featured games the launcher's page shows: from the server, else from
// "featuredgames.dat", else placeholders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ZYL {

struct FeaturedGame {
    std::string id;
    std::string name;
    std::string image; // address of the game's picture
};

class FeaturedGameList {
public:
    // Fills the list at once (a blocking request when a server is configured).
    FeaturedGameList();

    bool FetchFromServer();
    void ParseReply();
    void LoadFromFile();
    void FillDefaults();

    // A copy of the field; an index outside the list gives an empty text.
    std::string GetGameId(int index) const;
    std::string GetGameName(int index) const;
    std::string GetGameImage(int index) const;

    const std::vector<FeaturedGame>& Games() const { return games; }
    int Count() const { return count; }

private:
    const FeaturedGame* At(int index) const;

    std::vector<FeaturedGame> games;
    int count = 4;
    std::string requestAddress;
    std::string gameId;
    std::string email;
    std::string reply;
};

// Splits one line at "|" into id, name and image with token rules: runs of separators count as
// one and leading ones are skipped; missing fields are empty.
FeaturedGame SplitFeaturedGameLine(std::string_view line);

} // namespace ZYL
