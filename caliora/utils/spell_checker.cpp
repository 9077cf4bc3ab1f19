#include "utils/spell_checker.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <hunspell.hxx>

#include <utility>

namespace caliora {

namespace {

// A language: its affix file and word list, and the medical list read with the same affixes.
struct LanguageFiles
{
    const char *affixes;
    const char *words;
    const char *medical_words;
};

// English first: its suggestions come first.
constexpr LanguageFiles kLanguages[] = {
    {"en_US.aff", "en_US.dic", "en_med_glut.dic"},
    {"de_DE.aff", "de_DE.dic", "de_med.dic"},
};

constexpr QChar kTypographicApostrophe(0x2019);

bool is_apostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == kTypographicApostrophe;
}

bool is_word_letter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// A chunk between spaces that is an address rather than words.
bool is_address(QStringView chunk)
{
    return chunk.contains(QLatin1String("://")) || chunk.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
        || chunk.contains(QLatin1Char('@')) || chunk.startsWith(QLatin1Char('/'))
        || chunk.startsWith(QLatin1String("~/"));
}

// Whether a word (or a part of one) is worth checking at all.
bool worth_checking(QStringView word)
{
    int letters = 0;
    bool lowerCase = false;
    for (QChar c : word) {
        if (c.isDigit())
            return false;
        if (c.isLetter()) {
            ++letters;
            lowerCase = lowerCase || !c.isUpper();
        }
    }
    // Two capitals or more and nothing else: an abbreviation, which no list holds reliably.
    return letters >= 2 && lowerCase;
}

// The dictionaries write the apostrophe as ASCII.
QString normalised(const QString &word)
{
    QString result = word;
    result.replace(kTypographicApostrophe, QLatin1Char('\''));
    return result;
}

} // namespace

QList<CheckedWord> words_to_check(QStringView text)
{
    QList<CheckedWord> words;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype chunkEnd = i;
        while (chunkEnd < size && !text[chunkEnd].isSpace())
            ++chunkEnd;
        const QStringView chunk = text.mid(i, chunkEnd - i);
        if (!is_address(chunk)) {
            qsizetype pos = i;
            while (pos < chunkEnd) {
                if (!is_word_letter(text[pos])) {
                    ++pos;
                    continue;
                }
                const qsizetype start = pos;
                while (pos < chunkEnd) {
                    const QChar c = text[pos];
                    const bool joins = (is_apostrophe(c) || c == QLatin1Char('-')) && pos + 1 < chunkEnd
                        && is_word_letter(text[pos + 1]);
                    if (!is_word_letter(c) && !joins)
                        break;
                    ++pos;
                }
                const QStringView word = text.mid(start, pos - start);
                // A hyphenated word is checked whole and part by part: "X-ray", "COPD-related".
                if (word.contains(QLatin1Char('-')) ? !hyphen_parts(word).isEmpty() : worth_checking(word))
                    words.append({start, pos - start});
            }
        }
        i = chunkEnd;
    }
    return words;
}

QList<CheckedWord> hyphen_parts(QStringView word)
{
    QList<CheckedWord> parts;
    qsizetype start = 0;
    for (const QStringView part : word.split(QLatin1Char('-'))) {
        if (worth_checking(part))
            parts.append({start, part.size()});
        start += part.size() + 1;
    }
    return parts;
}

// One language's checker, with the text conversions its dictionary's encoding needs.
struct SpellChecker::Dictionary
{
    std::unique_ptr<Hunspell> hunspell;
    QByteArray encoding;

    // The word in the dictionary's encoding; none where it has no such characters.
    std::optional<std::string> encoded(const QString &word) const
    {
        QStringEncoder encoder(encoding.constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(word);
        if (encoder.hasError())
            return std::nullopt;
        return bytes.toStdString();
    }

    QString decoded(const std::string &bytes) const
    {
        QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
        return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }

    bool spell(const QString &word) const
    {
        const auto bytes = encoded(word);
        return bytes && hunspell->spell(*bytes);
    }

    void add(const QString &word) const
    {
        if (const auto bytes = encoded(word))
            hunspell->add(*bytes);
    }
};

namespace {

// Qt's name of a dictionary's encoding ("ISO8859-1" is written "ISO-8859-1" there).
QByteArray qt_encoding_name(const char *hunspellName)
{
    QByteArray name(hunspellName);
    if (name.startsWith("ISO8859"))
        name.insert(3, '-');
    return name;
}

// Adds an extra word list to a dictionary. A list in another encoding than its affix file
// (Debian's German medical list is in ISO-8859-1, the German affixes in UTF-8) is read as
// UTF-8 where it is valid, else as ISO-8859-1, and handed over converted.
bool add_word_list(Hunspell &hunspell, const QByteArray &encoding, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    QStringEncoder encoder(encoding.constData(), QStringConverter::Flag::Stateless);
    const QByteArray converted = encoder.encode(text);
    if (converted == bytes)
        return hunspell.add_dic(QFile::encodeName(path).constData()) == 0;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(converted) != converted.size() || !copy.flush())
        return false;
    return hunspell.add_dic(QFile::encodeName(copy.fileName()).constData()) == 0;
}

} // namespace

SpellChecker::SpellChecker(const QString &dictionary_folder, const QString &word_file, QObject *parent)
    : QObject(parent)
    , m_folder(dictionary_folder)
    , m_wordFile(word_file)
{
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::load()
{
    if (m_loaded)
        return;
    m_loaded = true;

    // The word list is read whatever becomes of the dictionaries: a word added later is
    // written after the ones already there.
    const QByteArray bytes = m_wordFile.read();
    for (const QByteArray &line : bytes.split('\n')) {
        const QString word = normalised(QString::fromUtf8(line).trimmed());
        if (word.isEmpty() || m_personalSet.contains(word))
            continue;
        m_personalWords.append(word);
        m_personalSet.insert(word);
    }

    const QDir folder(m_folder);
    // Every file is looked for first: the library reads a missing one as an empty list,
    // which would mark every word wrong.
    for (const LanguageFiles &language : kLanguages) {
        for (const char *name : {language.affixes, language.words, language.medical_words}) {
            const QString path = folder.filePath(QString::fromLatin1(name));
            if (!QFileInfo(path).isReadable()) {
                m_unavailableReason = QStringLiteral("no readable dictionary file '%1'").arg(path);
                return;
            }
        }
    }
    std::vector<std::unique_ptr<Dictionary>> dictionaries;
    for (const LanguageFiles &language : kLanguages) {
        auto dictionary = std::make_unique<Dictionary>();
        dictionary->hunspell = std::make_unique<Hunspell>(
            QFile::encodeName(folder.filePath(QString::fromLatin1(language.affixes))).constData(),
            QFile::encodeName(folder.filePath(QString::fromLatin1(language.words))).constData());
        dictionary->encoding = qt_encoding_name(dictionary->hunspell->get_dic_encoding());
        if (!QStringEncoder(dictionary->encoding.constData()).isValid()) {
            m_unavailableReason = QStringLiteral("the encoding '%1' of '%2' is not supported")
                                      .arg(QString::fromLatin1(dictionary->encoding), QString::fromLatin1(language.words));
            return;
        }
        if (!add_word_list(*dictionary->hunspell, dictionary->encoding,
                           folder.filePath(QString::fromLatin1(language.medical_words)))) {
            m_unavailableReason = QStringLiteral("could not read '%1'")
                                      .arg(folder.filePath(QString::fromLatin1(language.medical_words)));
            return;
        }
        dictionaries.push_back(std::move(dictionary));
    }
    m_dictionaries = std::move(dictionaries);
    // Known to the dictionaries too, so that their forms in capitals are right as well.
    for (const QString &word : std::as_const(m_personalWords)) {
        for (const auto &dictionary : m_dictionaries)
            dictionary->add(word);
    }
}

bool SpellChecker::is_available()
{
    load();
    return !m_dictionaries.empty();
}

QString SpellChecker::unavailable_reason()
{
    load();
    return m_unavailableReason;
}

bool SpellChecker::known_to_dictionaries(const QString &word)
{
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
    bool correct = false;
    for (const auto &dictionary : m_dictionaries)
        correct = correct || dictionary->spell(word);
    // A bound on the memory, never reached by a note of ordinary length.
    if (m_known.size() > 50000)
        m_known.clear();
    m_known.insert(word, correct);
    return correct;
}

bool SpellChecker::is_correct(const QString &word)
{
    if (!is_available())
        return true;
    const QString checked = normalised(word);
    if (m_personalSet.contains(checked))
        return true;
    return known_to_dictionaries(checked);
}

QList<CheckedWord> SpellChecker::misspelt_words(QStringView text)
{
    QList<CheckedWord> misspelt;
    const QList<CheckedWord> words = words_to_check(text);
    if (words.isEmpty() || !is_available())
        return misspelt;
    for (const CheckedWord &word : words) {
        const QStringView wordText = text.mid(word.start, word.length);
        if (is_correct(wordText.toString()))
            continue;
        if (!wordText.contains(QLatin1Char('-'))) {
            misspelt.append(word);
            continue;
        }
        // Only the parts that are wrong: in "post-opertive" the first part is right.
        for (const CheckedWord &part : hyphen_parts(wordText)) {
            if (!is_correct(wordText.mid(part.start, part.length).toString()))
                misspelt.append({word.start + part.start, part.length});
        }
    }
    return misspelt;
}

QStringList SpellChecker::suggestions(const QString &word)
{
    QStringList result;
    if (!is_available())
        return result;
    const QString checked = normalised(word);
    for (const auto &dictionary : m_dictionaries) {
        const auto bytes = dictionary->encoded(checked);
        if (!bytes)
            continue;
        for (const std::string &suggestion : dictionary->hunspell->suggest(*bytes)) {
            const QString text = dictionary->decoded(suggestion);
            if (!result.contains(text))
                result.append(text);
            if (result.size() == kSuggestionLimit)
                return result;
        }
    }
    return result;
}

QStringList SpellChecker::personal_words()
{
    load();
    return m_personalWords;
}

std::optional<QString> SpellChecker::add_personal_word(const QString &word)
{
    load();
    const QString added = normalised(word.trimmed());
    if (added.isEmpty() || m_personalSet.contains(added))
        return std::nullopt;
    m_personalWords.append(added);
    m_personalSet.insert(added);
    for (const auto &dictionary : m_dictionaries)
        dictionary->add(added);
    // Only "wrong" answers can change, and only for forms of this word; simpler to forget all.
    m_known.clear();
    auto error = m_wordFile.write((m_personalWords.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    emit personal_words_changed();
    return error;
}

SpellChecker &spell_checker()
{
    static SpellChecker checker;
    return checker;
}

} // namespace caliora
