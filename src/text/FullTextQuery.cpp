/*
 * Splits a GBK query into words at its spaces and prepares each for searching: its folded UTF-8
 * text, its length in characters, a SearchQuery and whether it holds a Latin letter. A query of
 * spaces alone gives no words.
 */
#include "FullTextQuery.h"

#include "Text.h"

#include <QList>
#include <QString>

namespace {

FullTextQuery::Word wordOf(const std::u32string& characters)
{
    const QString word =
        QString::fromUcs4(characters.data(), static_cast<qsizetype>(characters.size()));
    FullTextQuery::Word folded{{},
                               static_cast<int>(characters.size()),
                               text::SearchQuery(text::fromQString(word), true, true),
                               false};
    for (const char32_t c : characters) {
        const char32_t key = text::foldCharacter(c, true, true);
        text::appendUtf8(key, folded.folded);
        folded.letters = folded.letters || (key >= 'a' && key <= 'z');
    }
    return folded;
}

} // namespace

FullTextQuery::FullTextQuery(std::string_view gbk)
{
    std::u32string word;
    for (const uint c : text::toQString(gbk).toUcs4()) {
        // Folding serves only the test for a space here; the word keeps the characters as typed,
        // and wordOf() folds them.
        if (!text::isSearchSpace(text::foldCharacter(c, true, true))) {
            word += static_cast<char32_t>(c);
        } else if (!word.empty()) {
            m_words.push_back(wordOf(word));
            word.clear();
        }
    }
    // The last word has no space after it to end it.
    if (!word.empty())
        m_words.push_back(wordOf(word));
}
