#pragma once

// Spell-checking of the note form: misspelt words underlined in both fields as the text
// changes, and a context menu that starts with the word's suggestions and "Add to
// dictionary" before the fields' own entries. The checking itself is utils/spell_checker.h.

#include "utils/spell_checker.h"

#include <QTextCharFormat>

class QLineEdit;
class QTextEdit;

namespace caliora::ui {

// Checks `title` and `content` against `checker` from now on. While the checker is
// unavailable (no dictionaries) nothing is underlined and the menus are the fields' own;
// the fields' text, undo history and modified state are never touched by the underlining.
void attach_spell_checking(QLineEdit *title, QTextEdit *content, SpellChecker &checker = spell_checker());

// How a misspelt word is shown: the platform's spell-check underline, in red.
QTextCharFormat misspelt_word_format();

} // namespace caliora::ui
