// Turns the Unihan readings and variants into the program's table of Chinese
// characters: the toneless pinyin readings of each character and the
// simplified form each traditional character folds to.
//
// Usage: generate-han-table Unihan_Readings.txt Unihan_Variants.txt OUT.cpp

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the lead byte for the sequence length and its payload bits, then shifts in six bits from
// each following byte. For ā, bytes C4 81, 0xC4 & 0x1F is 4, and 4 << 6 | 1 gives U+0101. The
// input is taken to be well-formed UTF-8; nothing here checks it.
std::vector<char32_t> decodeUtf8(const std::string& s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t value = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        // The bound on i + k keeps a sequence cut short at the end of the string from reading past
        // it.
        for (int k = 1; k < length && i + k < s.size(); ++k)
            value = (value << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(value);
        i += length;
    }
    return out;
}

// A reading with its tone mark taken off; ü is written v. Empty when the
// reading holds a letter pinyin does not use.
std::string toneless(const std::string& reading)
{
    // Marks that stand as separate combining characters map to 0, meaning "drop this", so a letter
    // followed by one still yields the plain letter.
    static const std::map<char32_t, char> base = {
        {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'}, {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'},
        {U'è', 'e'}, {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'},
        {U'ì', 'i'}, {U'ō', 'o'}, {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'}, {U'ū', 'u'}, {U'ú', 'u'},
        {U'ǔ', 'u'}, {U'ù', 'u'}, {U'ü', 'v'}, {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'},
        {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'}, {U'ḿ', 'm'}, {U'\u0300', 0}, {U'\u0304', 0},
        {U'\u030C', 0},
    };
    std::string out;
    for (char32_t c : decodeUtf8(reading)) {
        if (c >= U'a' && c <= U'z') {
            out += static_cast<char>(c);
        } else if (const auto found = base.find(c); found != base.end()) {
            if (found->second)
                out += found->second;
        } else {
            // One unknown character discards the whole reading, not just that character; main
            // skips the empty result.
            return {};
        }
    }
    return out;
}

// Parses the hex digits after "U+", so "U+4E00" gives 0x4E00. std::stoul stops at the first
// character that is not a hex digit, so anything trailing the number is ignored. A field without
// the prefix gives 0.
char32_t codePoint(const std::string& field)
{
    return field.rfind("U+", 0) == 0 ? static_cast<char32_t>(std::stoul(field.substr(2), nullptr, 16))
                                     : 0;
}

// Empty parts are dropped, so repeated separators count as one and a blank line gives no fields at
// all.
std::vector<std::string> split(const std::string& s, char by)
{
    std::vector<std::string> parts;
    std::stringstream stream(s);
    for (std::string part; std::getline(stream, part, by);) {
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: generate-han-table Unihan_Readings.txt Unihan_Variants.txt OUT.cpp\n";
        return 2;
    }
    // The ordered map puts the characters out in code point order, and the set merges readings
    // that differ only in tone or come from several keys.
    std::map<char32_t, std::set<std::string>> readings;
    std::ifstream readingFile(argv[1]);
    for (std::string line; std::getline(readingFile, line);) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 3 || line[0] == '#')
            continue;
        const std::string& key = fields[1];
        std::vector<std::string> values;
        if (key == "kMandarin") {
            values = split(fields[2], ' ');
        } else if (key == "kHanyuPinyin" || key == "kXHC1983" || key == "kTGHZ2013") {
            // Dictionary places, then a colon and the readings found there.
            for (const std::string& entry : split(fields[2], ' ')) {
                const std::size_t colon = entry.find(':');
                if (colon == std::string::npos)
                    continue;
                // An entry such as "12.3:hé,hè" yields hé and hè, which both become "he" and are
                // stored once.
                for (const std::string& value : split(entry.substr(colon + 1), ','))
                    values.push_back(value);
            }
        } else {
            continue;
        }
        for (const std::string& value : values) {
            const std::string syllable = toneless(value);
            if (!syllable.empty())
                readings[codePoint(fields[0])].insert(syllable);
        }
    }

    // Both maps must be complete before any fold is chosen, because the second fold loop looks
    // characters up in simplified.
    std::map<char32_t, std::vector<char32_t>> simplified;
    std::map<char32_t, std::vector<char32_t>> traditional;
    std::ifstream variantFile(argv[2]);
    for (std::string line; std::getline(variantFile, line);) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 3 || line[0] == '#')
            continue;
        if (fields[1] != "kSimplifiedVariant" && fields[1] != "kTraditionalVariant")
            continue;
        auto& target = fields[1] == "kSimplifiedVariant" ? simplified : traditional;
        for (const std::string& value : split(fields[2], ' '))
            target[codePoint(fields[0])].push_back(codePoint(value));
    }
    // A traditional character folds to its simplified form; a character that
    // is a simplified form of itself as well stays itself.
    std::map<char32_t, char32_t> folds;
    for (const auto& [from, to] : simplified) {
        bool self = false;
        for (char32_t c : to)
            self = self || c == from;
        // When several simplified forms are listed, the first one wins.
        if (!self && !to.empty())
            folds[from] = to.front();
    }
    // Uses the reverse relation to fill gaps: only characters with no simplified entry of their
    // own get a fold here, so a character kept as itself above is not folded after all. emplace
    // keeps an existing fold, so if several characters name the same traditional form, the lowest
    // code point wins.
    for (const auto& [from, to] : traditional) {
        for (char32_t c : to) {
            if (c != from && !simplified.count(c))
                folds.emplace(c, from);
        }
    }

    std::set<std::string> syllableSet;
    for (const auto& [c, set] : readings)
        syllableSet.insert(set.begin(), set.end());
    // Copied from a sorted set, so a syllable's id is its position in alphabetical order.
    const std::vector<std::string> syllables(syllableSet.begin(), syllableSet.end());
    std::map<std::string, int> syllableId;
    for (std::size_t i = 0; i < syllables.size(); ++i)
        syllableId[syllables[i]] = static_cast<int>(i);

    std::ofstream out(argv[3]);
    out << "// Generated from the Unihan readings and variants by GenerateHanTable.\n"
           "#include \"HanTable.h\"\n\nnamespace han {\n\n";
    out << "const char* const syllables[] = {";
    // The syllables hold only the letters a to z, so they need no escaping inside the quotes.
    for (std::size_t i = 0; i < syllables.size(); ++i)
        out << (i % 12 ? " " : "\n    ") << '"' << syllables[i] << "\",";
    out << "\n};\nconst std::size_t syllableCount = " << syllables.size() << ";\n\n";

    // Ids are written as 16-bit values, so there can be at most 65536 distinct syllables.
    out << "const std::uint16_t readingList[] = {";
    std::size_t written = 0;
    std::vector<std::pair<char32_t, std::uint32_t>> entries;
    for (const auto& [c, set] : readings) {
        // Packs the start in readingList into the upper 24 bits and the number of readings into
        // the low 8. A start of 300 with 2 readings gives 0x12C02. This must run before the inner
        // loop advances written, and a count above 255 would spill into the start.
        entries.emplace_back(c, static_cast<std::uint32_t>(written << 8 | set.size()));
        for (const std::string& syllable : set)
            out << (written++ % 16 ? " " : "\n    ") << syllableId[syllable] << ',';
    }
    out << "\n};\n\nconst Character characters[] = {";
    // std::hex stays set on the stream, so std::dec is restored after each entry to keep the later
    // counts decimal.
    for (std::size_t i = 0; i < entries.size(); ++i)
        out << (i % 6 ? " " : "\n    ") << "{0x" << std::hex << static_cast<std::uint32_t>(entries[i].first)
            << ", 0x" << entries[i].second << std::dec << "},";
    out << "\n};\nconst std::size_t characterCount = " << entries.size() << ";\n\n";

    out << "const Fold folds[] = {";
    std::size_t i = 0;
    for (const auto& [from, to] : folds)
        out << (i++ % 6 ? " " : "\n    ") << "{0x" << std::hex << static_cast<std::uint32_t>(from)
            << ", 0x" << static_cast<std::uint32_t>(to) << std::dec << "},";
    out << "\n};\nconst std::size_t foldCount = " << folds.size() << ";\n\n} // namespace han\n";
    std::cerr << "han table: " << syllables.size() << " syllables, " << entries.size()
              << " characters, " << written << " readings, " << folds.size() << " folds\n";
    // If the output file could not be opened, the stream is in a failed state and the exit code is
    // 1, distinct from 2 for wrong usage.
    return out ? 0 : 1;
}
