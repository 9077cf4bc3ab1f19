#pragma once

// Spell-checking of the notes' text, in English and German at once, each with its medical
// word list, and the user's own words (utils/personal_file.h). The dictionaries are the
// system's (Debian's hunspell-en-us, hunspell-en-med, hunspell-de-de, hunspell-de-med);
// without them the checker is unavailable and accepts every word.

#include "utils/personal_file.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace caliora {

// A stretch of a text to check: a word, or one part of a hyphenated word.
struct CheckedWord
{
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const CheckedWord &, const CheckedWord &) = default;
};

// The words of `text` a spell-checker should look at, in order. Left out: web and mail
// addresses and paths, words with digits (doses, codes), words in capitals of two letters
// or more (abbreviations: COPD, EKG), single letters. An apostrophe between letters (' or
// U+2019) belongs to the word ("patient's"), and so does a hyphen between letters: a
// hyphenated word comes whole.
QList<CheckedWord> words_to_check(QStringView text);
// The parts of a hyphenated word (offsets within `word`), each left out by the same rules.
QList<CheckedWord> hyphen_parts(QStringView word);

class SpellChecker : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultFolder = "/usr/share/hunspell";
    static constexpr const char *kWordFileName = "caliora-words.txt";
    static constexpr int kSuggestionLimit = 7;

    // Nothing is read from `dictionary_folder` until a word is first checked, so that
    // making the checker costs nothing at start-up; the personal word list is read then too.
    explicit SpellChecker(const QString &dictionary_folder = QString::fromLatin1(kDefaultFolder),
                          const QString &word_file = QString::fromLatin1(kWordFileName), QObject *parent = nullptr);
    ~SpellChecker() override;

    // Whether the dictionaries could be loaded: both languages with their medical lists.
    // Loads them on the first call.
    bool is_available();
    // Why the checker is unavailable (a missing file); empty while it is available.
    QString unavailable_reason();

    // Whether a word is spelt right: known to either language or in the personal list.
    // Every word is right while the checker is unavailable.
    bool is_correct(const QString &word);
    // The ranges of `text` holding words that are spelt wrong (words_to_check, and each part
    // of a hyphenated word the dictionaries do not know whole).
    QList<CheckedWord> misspelt_words(QStringView text);
    // At most kSuggestionLimit replacements, English ones first, each once.
    QStringList suggestions(const QString &word);

    // The personal list, in the order the words were added.
    QStringList personal_words();
    // Adds a word to the personal list and writes the file at once; the error's text when
    // it could not be written (the word is still accepted for this run).
    std::optional<QString> add_personal_word(const QString &word);

    const PersonalFile &word_file() const { return m_wordFile; }
    // Whether the dictionaries and the word list have been read (or tried) yet.
    bool has_loaded() const { return m_loaded; }

signals:
    // A word was added to the personal list: text checked before may be right now.
    void personal_words_changed();

private:
    struct Dictionary;

    void load();
    bool known_to_dictionaries(const QString &word);

    QString m_folder;
    PersonalFile m_wordFile;
    bool m_loaded = false;
    QString m_unavailableReason;
    std::vector<std::unique_ptr<Dictionary>> m_dictionaries;
    QStringList m_personalWords;
    QSet<QString> m_personalSet;
    // Words checked before: a paragraph is checked again at every keystroke.
    QHash<QString, bool> m_known;
};

// The program's one checker, on the system's dictionaries and the user's word list.
SpellChecker &spell_checker();

} // namespace caliora
