/*
 * Generates repeatable test data, from pure noise to imitation prose and machine code, for coders
 * to work on. Each generator seeds its own engine, so equal sizes and seeds give equal bytes in
 * the same build. The order of the draws is part of the result: adding, dropping or moving one
 * rng() call changes what follows, and with it any digest pinned to the output. The standard
 * leaves the algorithms of the distributions open, so text built with them can differ between
 * standard libraries.
 */
#include "support/Samples.h"

#include <bit>
#include <random>
#include <vector>

namespace brevix::test {

std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    // One draw per byte, so a shorter result is a prefix of a longer one with the same seed.
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string WordText(size_t n, uint32_t seed) {
    static const char* const words[] = {"the ",  "window ", "of ",        "a ",   "match ",   "code ",  "block ",
                                        "tree ", "length ", "position\n", "and ", "Huffman ", "bits, ", "byte. "};
    std::mt19937 rng(seed);
    // Favours the front of the list: index 0 comes up with probability 1/4, index 1 with 3/16. The
    // modulo below folds the long tail back, 14 becoming 0, and must equal the number of words.
    std::geometric_distribution<int> pick(0.25);
    std::string s;
    while (s.size() < n) s += words[pick(rng) % 14];
    s.resize(n);
    return s;
}

// Picks evenly from its list, unlike WordText, so no word is favoured; the last one is cut to land
// exactly on n bytes.
std::string Words(size_t n, uint32_t seed) {
    static const char* const vocabulary[] = {"the ",   "coder ", "window ", "tree ",  "match ", "of ",
                                             "and ",   "byte ",  "a ",      "node ",  "to ",    "\n",
                                             "length", ", ",     "stream ", "symbol", ". ",     "position "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += vocabulary[rng() % (sizeof vocabulary / sizeof vocabulary[0])];
    s.resize(n);
    return s;
}

// Each run is 1 to 300 copies of one random byte. Neighbouring runs may draw the same byte and
// merge into a longer one.
std::string Runs(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s.append(1 + rng() % 300, static_cast<char>(rng()));
    s.resize(n);
    return s;
}

std::string Skewed(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    // The count of trailing zero bits halves the odds at each step: 'a' for half the draws, 'b'
    // for a quarter, and a draw ending in binary 1000 gives 'd'. Setting the top bit caps the
    // count at 31, where a draw of 0 would give 32.
    for (auto& c : s) c = static_cast<char>('a' + std::countr_zero(static_cast<uint32_t>(rng() | 0x80000000u)));
    return s;
}

namespace {

// Pronounceable words made of syllables; the list's order is the words' rank.
std::vector<std::string> Vocabulary(std::mt19937& rng, size_t count) {
    static const char* const onsets[] = {"",  "b", "c", "d",  "f",  "g",  "h",  "l",  "m",  "n",  "p",  "r", "s",
                                         "t", "v", "w", "br", "ch", "cl", "gr", "pr", "sh", "st", "th", "tr"};
    // No entry is empty, so no word is either, and each word starts with a lowercase letter; Prose
    // relies on both when it capitalizes word[0].
    static const char* const nuclei[] = {"a", "e", "i", "o", "u", "ai", "ea", "ee", "io", "ou"};
    static const char* const codas[] = {"", "", "", "n", "r", "s", "t", "l", "nd", "ng", "st", "ck"};
    std::vector<std::string> words;
    while (words.size() < count) {
        // The first 201 words get one to three syllables and later ones two to four, so the words
        // Prose picks most tend to be short.
        const int syllables = 1 + static_cast<int>(rng() % 3) + (words.size() > 200 ? 1 : 0);
        std::string w;
        for (int i = 0; i < syllables; ++i) {
            w += onsets[rng() % std::size(onsets)];
            w += nuclei[rng() % std::size(nuclei)];
            w += codas[rng() % std::size(codas)];
        }
        words.push_back(w);
    }
    return words;
}

}  // namespace

std::string Prose(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    const std::vector<std::string> vocabulary = Vocabulary(rng, 3000);
    // Zipf's law: the word of rank r is picked in proportion to 1 / (r + 1).
    std::vector<double> weights(vocabulary.size());
    // Rank 0 weighs 1, rank 1 weighs 0.5 and rank 9 weighs 0.1; the distribution normalizes the
    // weights itself.
    for (size_t r = 0; r < weights.size(); ++r) weights[r] = 1.0 / static_cast<double>(r + 1);
    std::discrete_distribution<size_t> pickWord(weights.begin(), weights.end());

    std::string text, line;
    int wordsInSentence = 0, sentencesInParagraph = 0;
    bool capital = true;
    auto emit = [&](const std::string& word) {
        // Wraps before a word that would take the line past 72 characters, counting the space: 66
        // characters plus a 5-letter word make 72 and stay, a 6-letter word moves to the next
        // line.
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
            text += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    };
    // Only finished lines count here, so text already holds at least n bytes when the loop ends
    // and the resize below can only cut, never pad with zeros.
    while (text.size() < n) {
        std::string word;
        if (rng() % 40 == 0) {
            word = std::to_string(rng() % (rng() % 2 != 0 ? 100 : 10000));
        } else {
            word = vocabulary[pickWord(rng)];
            if (capital) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        }
        capital = false;
        ++wordsInSentence;
        // Commas and semicolons start at the fifth word of a sentence and full stops at the
        // seventh. The else keeps a word from taking both.
        if (wordsInSentence > 4 && rng() % 12 == 0) {
            word += rng() % 5 == 0 ? ";" : ",";
        } else if (wordsInSentence > 6 && rng() % 9 == 0) {
            word += rng() % 8 == 0 ? "?" : ".";
            wordsInSentence = 0;
            capital = true;
            ++sentencesInParagraph;
        }
        emit(word);
        // The flag was cleared above, so it is set here only if this very word ended a sentence. A
        // paragraph thus breaks between sentences, after at least three of them.
        if (capital && sentencesInParagraph > 2 && rng() % 4 == 0) {
            text += line + "\n\n";
            line.clear();
            sentencesInParagraph = 0;
        }
    }
    text += line;
    text.resize(n);
    return text;
}

// Sets up a fixed stock of instruction shapes and identifiers first, then appends blocks until
// there are n bytes. Three of the ten draws give data or padding and the other seven give code.
std::string Program(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    // Instruction shapes: opcode bytes, then operand bytes of a small range. A program
    // uses few of them often, so they are picked with a skew.
    struct Shape {
        std::string opcode;
        int operandBytes;
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < 120; ++i) {
        Shape s;
        const int opcodeLength = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < opcodeLength; ++k) s.opcode.push_back(static_cast<char>(rng()));
        s.operandBytes = static_cast<int>(rng() % 5);
        shapes.push_back(s);
    }
    // Shape 0 comes up 8% of the time and the mean index is 11.5, so a few shapes dominate; the
    // modulo at the use keeps the rare large draw inside the list.
    std::geometric_distribution<size_t> pickShape(0.08);
    std::vector<std::string> identifiers = Vocabulary(rng, 400);

    std::string s;
    // Lives outside the loop so that each address table carries on rising from where the last one
    // stopped.
    uint32_t address = 0x401000;
    while (s.size() < n) {
        switch (rng() % 10) {
            case 0: {  // a table of rising addresses
                const int entries = 8 + static_cast<int>(rng() % 56);
                for (int i = 0; i < entries; ++i) {
                    // Steps run from 16 to 384 in multiples of 16, so the addresses stay 16-byte
                    // aligned.
                    address += 16 + 16 * (rng() % 24);
                    // Little-endian, with the upper four bytes zero: 0x401010 is stored as 10 10
                    // 40 00 00 00 00 00.
                    for (int b = 0; b < 8; ++b) s.push_back(b < 4 ? static_cast<char>(address >> (8 * b)) : '\0');
                }
                break;
            }
            case 1: {  // a string table
                const int names = 10 + static_cast<int>(rng() % 40);
                for (int i = 0; i < names; ++i) {
                    std::string name = identifiers[rng() % identifiers.size()];
                    if (rng() % 2 != 0) name = "_" + name + "_" + identifiers[rng() % identifiers.size()];
                    s += name;
                    s.push_back('\0');
                }
                break;
            }
            case 2:  // padding up to the next 64-byte boundary
                // A size of 100 gets 28 zeros; a size already on a boundary gets a full 64.
                s.append(64 - s.size() % 64, '\0');
                break;
            default: {  // a stretch of code
                const int instructions = 20 + static_cast<int>(rng() % 200);
                for (int i = 0; i < instructions; ++i) {
                    const Shape& shape = shapes[pickShape(rng) % shapes.size()];
                    s += shape.opcode;
                    // Operands are kept small so that their high bytes are zero: a 3-byte operand
                    // of 0x2A is stored as 2A 00 00. The draw happens even for shapes with no
                    // operand bytes, so dropping it there would shift everything that follows.
                    uint32_t operand = rng() % (shape.operandBytes >= 4 ? 0x10000 : 0x100);
                    for (int b = 0; b < shape.operandBytes; ++b, operand >>= 8) s.push_back(static_cast<char>(operand));
                }
                break;
            }
        }
    }
    s.resize(n);
    return s;
}

uint32_t ByteSum(const std::string& bytes) {
    uint32_t sum = 0;
    // Bytes count as 0 to 255 whatever the signedness of char, and the sum wraps modulo 2^32.
    for (unsigned char c : bytes) sum += c;
    return sum;
}

}  // namespace brevix::test
