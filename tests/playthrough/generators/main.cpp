// playthrough_gen NAME [--seed N] [--character N] [--assets DIR] > tests/playthrough/scripts/NAME.script
// Writes a play-through script by playing the game in-process (see writers.h and writer_session.h).
#include <cstdio>
#include <cstring>

#include "writers.h"

namespace {

// The two numbers in a row are the seed and character used when the command line names none.
const playgen::Writer kWriters[] = {
    {"bath_playthrough", 1, 1, playgen::writeBathPlaythrough},
    {"puzzle_playthrough", 7, 0, playgen::writePuzzlePlaythrough},
    {"pots_playthrough", 7, 0, playgen::writePotsPlaythrough},
    {"vines_playthrough", 8, 0, playgen::writeVinesPlaythrough},
    {"boards_playthrough", 1, 0, playgen::writeBoardsPlaythrough},
    {"snakes_playthrough", 10, 0, playgen::writeSnakesPlaythrough},
    {"whole_road", 1, 0, playgen::writeWholeRoad},
};

// Goes to stderr because stdout carries the script; the names come from the table, so a new row is
// listed without a change here.
int usage() {
    std::fprintf(stderr, "usage: playthrough_gen NAME [--seed N] [--character N] [--assets DIR]\nNAME:");
    for (const playgen::Writer& w : kWriters) std::fprintf(stderr, " %s", w.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const playgen::Writer& w : kWriters) {
        if (std::strcmp(argv[1], w.name) != 0) continue;
        playgen::WriterOptions o;
        // The row's defaults must be in place before the arguments are read, or they would
        // overwrite what the user gave.
        o.seed = w.seed;
        o.character = w.character;
        if (!playgen::readWriterOptions(argc, argv, o)) return usage();
        return w.write(o);
    }
    // Reached when the name matches no row.
    return usage();
}
