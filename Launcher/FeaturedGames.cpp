// Featured games: the server's reply and "featuredgames.dat" share one line format.
#include "Launcher/FeaturedGames.h"

#include "Launcher/Http.h"
#include "Launcher/TextFiles.h"

#include <cstdio>

namespace ZYL {

namespace {

// The next token of `text` from `position`, separators skipped first; empty at the end.
std::string_view NextToken(std::string_view text, size_t& position, char separator) {
    // Leading separators are skipped before the token starts. For "a||b" the first call gives "a"
    // and stops at the first "|"; the second call skips both bars and gives "b". At the end of the
    // text, start equals the size and the result is empty.
    while (position < text.size() && text[position] == separator)
        ++position;
    const size_t start = position;
    while (position < text.size() && text[position] != separator)
        ++position;
    return text.substr(start, position - start);
}

} // namespace

// One position is shared by the three calls, so each field starts where the previous one stopped.
// "7|Name" gives id "7", name "Name" and an empty image.
FeaturedGame SplitFeaturedGameLine(std::string_view line) {
    line = WithoutCarriageReturn(line);
    size_t position = 0;
    FeaturedGame game;
    game.id = NextToken(line, position, '|');
    game.name = NextToken(line, position, '|');
    game.image = NextToken(line, position, '|');
    return game;
}

// The sources are tried in order: server, then the file, then placeholders, since LoadFromFile
// itself falls back to FillDefaults. Each of them appends count entries to `games`.
FeaturedGameList::FeaturedGameList() : requestAddress(ServerAddress(FeaturedGamesPath)) {
    if (!FetchFromServer()) LoadFromFile();
}

bool FeaturedGameList::FetchFromServer() {
    // Offline: no request at all.
    if (requestAddress.empty()) return false;
    // Both values are form-encoded, so an "&" or "=" in the email cannot add or split a field of
    // the post.
    const std::string answer = HttpPost(NotConnectedText, requestAddress,
                                        "currentGameId=" + EncodeFormValue(gameId) + "&email=" + EncodeFormValue(email));
    // Perform's failures all come back as this text, so this comparison is the only failure test.
    if (answer == NotConnectedText) return false;
    reply = answer;
    ParseReply();
    return true;
}

void FeaturedGameList::ParseReply() {
    const std::string_view text = WithoutByteOrderMark(reply);
    size_t position = 0;
    // This always appends exactly count entries, whatever the reply holds. Blank lines are skipped
    // because runs of "\n" count as one, and once the reply runs out the remaining entries have
    // empty fields. Earlier entries are not cleared.
    for (int i = 0; i < count; ++i)
        games.push_back(SplitFeaturedGameLine(NextToken(text, position, '\n')));
}

void FeaturedGameList::LoadFromFile() {
    std::vector<std::string> lines;
    if (!ReadTextLines("featuredgames.dat", count, lines)) {
        std::fprintf(stderr, "portico: \"featuredgames.dat\" could not be read; showing no featured games\n");
        FillDefaults();
        return;
    }
    // A file with fewer than count lines still gives count entries; the ones past its end get
    // empty fields.
    for (int i = 0; i < count; ++i)
        games.push_back(SplitFeaturedGameLine(i < static_cast<int>(lines.size()) ? lines[i] : std::string()));
}

void FeaturedGameList::FillDefaults() {
    for (int i = 0; i < count; ++i)
        games.push_back({"0", "No Featured Games found", ""});
}

const FeaturedGame* FeaturedGameList::At(int index) const {
    // This bound check serves all three getters: a negative index or one at or past the size gives
    // nullptr.
    return index >= 0 && index < static_cast<int>(games.size()) ? &games[index] : nullptr;
}

std::string FeaturedGameList::GetGameId(int index) const {
    const FeaturedGame* game = At(index);
    return game ? game->id : std::string();
}

std::string FeaturedGameList::GetGameName(int index) const {
    const FeaturedGame* game = At(index);
    return game ? game->name : std::string();
}

std::string FeaturedGameList::GetGameImage(int index) const {
    const FeaturedGame* game = At(index);
    return game ? game->image : std::string();
}

} // namespace ZYL
