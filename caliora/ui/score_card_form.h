#pragma once

#include "utils/card_engine.h"

#include <QObject>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace caliora::ui {

// The widgets of one declared score card inside its frame, built from the declaration
// alone: a form row per input, "Calculate", "Copy" and "Add to note", and the result as
// value, interpretation and working. Every widget is named after its card and input
// ("<card>_<input>", "<card>_calculate", "<card>_value", ...) for tests and lives in the
// card frame, so its row label is found as its buddy by assistive technology.
class ScoreCardForm : public QObject
{
    Q_OBJECT
public:
    // Builds the card's body into `layout`, below the title that the page put there.
    ScoreCardForm(const cards::Card &card, QFrame *frame, QVBoxLayout *layout);

    const cards::Card &card() const { return m_card; }

    // What the widgets hold, as the engine reads it.
    cards::Entries entries() const;

    // Runs the card on the entries and shows the result or what keeps it from one.
    void calculate();
    // The record text of the shown result on the clipboard.
    void copy_result();
    // Asks for a note holding the record text of the shown result.
    void add_to_note();

    // The record text of the shown result; empty while none is shown.
    QString record() const;

signals:
    void note_requested(const QString &title, const QString &content);
    // A result is shown: the card was used.
    void calculated();

private:
    struct Field
    {
        const cards::Input *input = nullptr;
        QLineEdit *text = nullptr;   // numbers and dates
        QComboBox *units = nullptr;  // numbers in more than one unit
        QComboBox *choice = nullptr; // choices
        QCheckBox *check = nullptr;  // criteria
    };

    void add_row(const cards::Input &input, QFrame *frame, QFormLayout *form);
    void show_placeholder(Field &field) const;
    void clear_result();

    const cards::Card &m_card;
    std::vector<Field> m_fields;
    QPushButton *m_calculate = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_add_to_note = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_interpretation = nullptr;
    QLabel *m_working = nullptr;

    // The result shown, with the entries it came from, for the record.
    struct Shown
    {
        cards::Entries entries;
        cards::Outcome outcome;
        QDateTime when;
    };
    std::optional<Shown> m_shown;
};

} // namespace caliora::ui
