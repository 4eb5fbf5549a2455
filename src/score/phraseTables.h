// The score's words: the heading lines and the thirteen phrase tables.
//
// The phrases are fragments of Tobryn's spoken description of a favourite
// walk, in five groups that follow the walk in order: index 0 (group A, the
// start) to index 4 (group E, the end). Every text is plain ASCII, so its
// length in characters is its length in bytes; no phrase holds a line break.
#pragma once

#include <string>
#include <vector>

// Section 0: title, composer and credit line. The credit line is drawn as two
// lines: the break follows the space after "description".
inline constexpr char headingTitle[] = "Velmoor";
inline constexpr char headingComposer[] = "Quendral";
inline constexpr char headingCredit[] = "words from Tobryn's description \nof a favourite walk";

// Section 1, at its start. The first line is also one of group C's short phrases.
inline constexpr char headingSection1First[] = "into the beech woods";
inline constexpr char headingSection1Second[] = "and then the path climbs up";

// Section 2, at its start.
inline constexpr char headingSection2OpeningFirst[] = "and out onto the open top";
inline constexpr char headingSection2OpeningSecond[] = "nothing but sky";

// Section 2, from 180 s on.
inline constexpr char headingSection2ClosingFirst[] = "the harbour";
inline constexpr char headingSection2ClosingSecond[] = "and I sit on the wall until it is dark";

// Fills the tables once, at score set-up: each argument becomes five groups
// (whatever it held before is replaced); medium groups 2 and 3 (C and D) stay
// empty. The tables are appended in their listed order, table after table,
// and the ones the score shows in a set-up order are shuffled in place as
// they are completed: A medium, A short, B medium, B short, D short (its
// first 21 entries; the 22nd is appended afterwards and stays last), E short.
// Main thread only; draws from the shuffle generator (shuffle.h).
void fillPhraseTables(std::vector<std::vector<std::string>>& longPhrases,
                      std::vector<std::vector<std::string>>& mediumPhrases,
                      std::vector<std::vector<std::string>>& shortPhrases);

// Test seam: the same tables in their listed order, nothing shuffled and
// nothing drawn.
void fillPhraseTablesInListedOrder(std::vector<std::vector<std::string>>& longPhrases,
                                   std::vector<std::vector<std::string>>& mediumPhrases,
                                   std::vector<std::vector<std::string>>& shortPhrases);
