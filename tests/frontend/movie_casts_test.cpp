// Movie 7's casts: which models each story walks over the movie.
#include "frontend/screens/movie_casts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ids.h"
#include "platform/video/movie.h"

namespace {

TEST(MovieCastsTest, BrakklodAndGubHaveTheirOwnEveryOtherStoryRynAndTheBird) {
    const struct {
        int character;
        std::vector<std::string> packs;
        int32_t records;
    } cases[] = {
        {Character::Brakklod, {"BRAKKLOD.PVM"}, 1}, {Character::Gub, {"EV_TR2_GUB.PVM"}, 1},
        {Character::Zibex, {"RYN.PVM", "FENNO.PVM"}, 4}, {Character::Torvy, {"RYN.PVM", "FENNO.PVM"}, 4},
        {Character::Ryn, {"RYN.PVM", "FENNO.PVM"}, 4},   {Character::Q702, {"RYN.PVM", "FENNO.PVM"}, 4},
    };
    // The id is streamed into every failure below, since none of the checks inside names the
    // character it was testing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        const MovieOverlayCast* cast = MovieOverlayCastFor(static_cast<uint32_t>(c.character));
        ASSERT_NE(cast, nullptr);
        std::vector<std::string> packs;
        for (int i = 0; i < 2; ++i) {
            // A cast may fill just one of its two slots. Null slots are skipped, so Brakklod's
            // lone pack compares equal to a one-element vector, while a slot that names a pack
            // must also have a list.
            if (cast->packs[i] == nullptr) continue;
            packs.emplace_back(cast->packs[i]);
            EXPECT_NE(cast->lists[i], nullptr);
        }
        EXPECT_EQ(packs, c.packs);
        // A wrong count ends the test here, before the loop uses it to index the records.
        ASSERT_EQ(cast->list.count, c.records);
        // Each record draws with a list one of the cast's packs loads.
        for (int32_t k = 0; k < cast->list.count; ++k) {
            const TexList* list = cast->list.records[k].texlist;
            EXPECT_TRUE(list == cast->lists[0] || list == cast->lists[1]) << k;
        }
    }
}

} // namespace
